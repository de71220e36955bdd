#include <cstdlib>

#include "core/editor.h"
#include "files/recover.h"
#include "platform/hangup.h"
#include "platform/keyinput.h"
#include "platform/terminal.h"

int main(int argc, char** argv) {
  use_termcap_terminal();
  use_tty_byte_source();
  save_work_hook = save_changed_buffers;
  catch_hangup_signals();
  std::exit(quill_main(argc, argv));
}
