// The three key readers every other reader of keys uses.
#include "core/editor.h"
#include "core/globals.h"
#include "display/display.h"
#include "display/message.h"
#include "keys/bindings.h"
#include "platform/keyinput.h"
#include "platform/terminal.h"
#include "text/chartab.h"

namespace {

// Looks for a typed key between two plays of a macro. The key read is pushed back as the
// next key; true when it is the abort key.
bool abort_typed_between_plays() {
  if (cpending || !typahead()) return false;
  kbdmode = KBD_STOP;  // so that get_key reads the keyboard
  int c = get_key();
  kbdmode = KBD_PLAY;
  cpending = TRUE;
  charpending = c;
  return c == abortc;
}

// The next value of a playing macro into *c; false once its plays are used up. Between
// plays a typed abort key ends the playback and is read as the next key, so that a long
// playback can be stopped; any other typed key waits until the playback is over.
bool next_played(int* c) {
  if (kbdptr < kbdend) {
    *c = *kbdptr++;
    return true;
  }
  if (--kbdrep > 0 && kbdend != kbdm && !abort_typed_between_plays()) {
    kbdptr = kbdm;
    *c = *kbdptr++;
    return true;
  }
  kbdmode = KBD_STOP;
  update(FALSE);
  return false;
}

// The one place where a recording macro takes its values: every value read from the
// keyboard passes here once. A full store ends the recording with the bell; what was
// recorded stays usable.
void record(int c) {
  if (kbdmode != KBD_RECORD) return;
  *kbdptr++ = c;
  kbdend = kbdptr;
  if (kbdptr == kbdm + MACRO_KEYS - 1) {
    kbdmode = KBD_STOP;
    term.op_beep();
  }
}

}  // namespace

int tgetc() {
  int c;
  if (kbdmode == KBD_PLAY && next_played(&c)) return c;
  if (cpending) {
    c = charpending;
    cpending = FALSE;
  } else {
    c = term.op_getc();
  }
  lastkey = c;
  record(c);
  return c;
}

// A playing macro steps back, so that the value is played again in its place; else it
// goes to the push-back, and a recording forgets it until it is read again.
void untgetc(int c) {
  if (kbdmode == KBD_PLAY) {
    --kbdptr;
    return;
  }
  if (kbdmode == KBD_RECORD) kbdend = --kbdptr;
  cpending = TRUE;
  charpending = c;
}

int get_key() {
  int c = tgetc();
  if (c == 0) {
    // An extended key: flag byte, mouse coordinates when the mouse bit is set, character.
    int flags = tgetc();
    if (flags & (KEY_MOUSE >> 8)) {
      xpos = tgetc();
      ypos = tgetc();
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

// Any other key than the abort key waits in the push-back for its turn. While a macro
// records, that key stays out of the store until it is read again, and the abort key
// ends the recording as abort-command would.
bool abort_typed() {
  if (kbdmode == KBD_PLAY || cpending || !typahead()) return false;
  int* recorded = kbdptr;
  int c = get_key();
  if (c == abortc) {
    kbdmode = KBD_STOP;
    return true;
  }
  if (kbdmode == KBD_RECORD) kbdend = kbdptr = recorded;
  cpending = TRUE;
  charpending = c;
  return false;
}

bool aborted_at(long& steps) {
  if (++steps % ABORT_STEPS != 0 || !abort_typed()) return false;
  mlwrite("[Aborted]");
  return true;
}
