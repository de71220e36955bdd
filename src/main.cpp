/*
 * Prepares character set, terminal and input, assigns save_work_hook before the signal catchers
 * are installed, then exits with the result of quill_main.
 */
#include <cstdlib>

#include "core/editor.h"
#include "files/journal.h"
#include "files/recover.h"
#include "platform/hangup.h"
#include "platform/keyinput.h"
#include "platform/terminal.h"
#include "text/charset.h"

int main(int argc, char** argv) {
  charset_from_locale();
  use_termcap_terminal();
  use_tty_byte_source();
  save_work_hook = [] {
    save_changed_buffers();
    flush_journals_here();
  };
  use_crash_journal();
  catch_hangup_signals();
  catch_fatal_signals();
  std::exit(quill_main(argc, argv));
}
