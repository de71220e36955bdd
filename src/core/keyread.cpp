// The three key readers every other reader of keys uses.
#include "core/editor.h"
#include "base/globals.h"
#include "display/display.h"
#include "keys/bindings.h"
#include "platform/terminal.h"
#include "base/chartab.h"

int tgetc() {
  if (kbdmode == KBD_PLAY) {
    if (kbdptr < kbdend) return *kbdptr++;
    if (--kbdrep > 0 && kbdend != kbdm) {
      kbdptr = kbdm;
      return *kbdptr++;
    }
    kbdmode = KBD_STOP;
    update(FALSE);
  }

  int c;
  if (cpending) {
    c = charpending;
    cpending = FALSE;
  } else {
    c = term.op_getc();
  }
  lastkey = c;

  if (kbdmode == KBD_RECORD) {
    *kbdptr++ = c;
    kbdend = kbdptr;
    if (kbdptr == kbdm + MACRO_KEYS - 1) {
      kbdmode = KBD_STOP;
      term.op_beep();
    }
  }
  return c;
}

int get_key() {
  int c = tgetc();
  if (c == 0) {
    // An extended key: flag byte, mouse coordinates when the mouse bit is set, character.
    int flags = tgetc();
    if (flags & (KEY_MOUSE >> 8)) {
      tgetc();  // column and row belong to the mouse commands, which are not built
      tgetc();
    }
    c = (flags << 8) | tgetc();
  }
  if ((c & 0xFF) < 0x20 || (c & 0xFF) == 0x7F) c = (c ^ 0x40) | KEY_CTRL;
  return c;
}

// A key bound to meta-prefix or ctlx-prefix is folded into the key that follows it.
int getcmd() {
  int c = get_key();
  const KeyBinding* kp = getbind(c);
  if (kp != nullptr && kp->kind == BIND_COMMAND && (kp->target.command == meta || kp->target.command == cex)) {
    int flag = kp->target.command == meta ? KEY_META : KEY_CTLX;
    int k = get_key();
    return upperc(k & 0xFF) | (k & ~0xFF) | flag;
  }
  return c;
}
