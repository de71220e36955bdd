// Keyboard macros: recording starts and ends here, playback is armed here; the keys
// themselves are stored and replayed by the lowest key reader, tgetc.
#include "input/kbdmacro.h"

#include "base/globals.h"
#include "display/message.h"
#include "platform/terminal.h"

int ctlxlp(int f, int n) {
  if (kbdmode != KBD_STOP) {
    mlwrite("%%Macro already active");
    return FALSE;
  }
  mlwrite("[Start macro]");
  kbdptr = kbdend = kbdm;
  kbdmode = KBD_RECORD;
  return TRUE;
}

// Played back, the recorded keys of end-macro come here again and do nothing.
int ctlxrp(int f, int n) {
  if (kbdmode == KBD_STOP) {
    mlwrite("%%Macro not active");
    return FALSE;
  }
  if (kbdmode == KBD_RECORD) {
    mlwrite("[End macro]");
    kbdmode = KBD_STOP;
  }
  return TRUE;
}

int ctlxe(int f, int n) {
  if (kbdmode != KBD_STOP) {
    mlwrite("%%Macro already active");
    return FALSE;
  }
  if (n <= 0) return TRUE;
  kbdrep = n;
  kbdmode = KBD_PLAY;
  kbdptr = kbdm;
  return TRUE;
}

int ctrlg(int f, int n) {
  term.op_beep();
  kbdmode = KBD_STOP;
  mlwrite("[Aborted]");
  return ABORT;
}
