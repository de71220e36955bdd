#include <cstdlib>

#include "core/editor.h"
#include "platform/keyinput.h"
#include "platform/terminal.h"

int main(int argc, char** argv) {
  use_termcap_terminal();
  use_tty_byte_source();
  std::exit(quill_main(argc, argv));
}
