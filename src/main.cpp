#include <cstdlib>

#include "core/editor.h"
#include "platform/keyinput.h"
#include "platform/terminal.h"
#include "text/charset.h"

int main(int argc, char** argv) {
  charset_from_locale();
  use_termcap_terminal();
  use_tty_byte_source();
  std::exit(quill_main(argc, argv));
}
