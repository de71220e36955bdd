// The three key readers every other reader of keys uses.
#include "core/editor.h"
#include "core/globals.h"
#include "display/display.h"
#include "keys/bindings.h"
#include "platform/keyinput.h"
#include "platform/terminal.h"
#include "text/charset.h"
#include "text/chartab.h"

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

namespace {

// The byte the next tgetc would return, without taking it; -1 when none is waiting.
int waiting_byte() {
  if (kbdmode == KBD_PLAY) return kbdptr < kbdend ? *kbdptr : -1;
  if (cpending) return charpending;
  return queued_byte();
}

}  // namespace

int read_character(int lead, char* out) {
  out[0] = static_cast<char>(lead);
  if (!utf8_text()) return 1;
  int len = 1;
  for (int want = utf8_sequence_length(lead & 0xFF); len < want; ++len) {
    int b = waiting_byte();
    if (b < 0 || (b & 0xC0) != 0x80) break;
    out[len] = static_cast<char>(tgetc());
  }
  return len;
}

void drop_rest_of_character(int c) {
  if (!utf8_text() || c < 0x80 || c > 0xFF) return;  // not a plain byte beyond ASCII
  char rest[MAX_SEQUENCE];
  read_character(c, rest);
}

// A key bound to meta-prefix or ctlx-prefix is folded into the key that follows it. A
// key is one byte: under UTF-8 the rest of a character it begins is not left to be read
// as keys of its own.
int getcmd() {
  int c = get_key();
  const KeyBinding* kp = getbind(c);
  if (kp != nullptr && kp->kind == BIND_COMMAND && (kp->target.command == meta || kp->target.command == cex)) {
    int flag = kp->target.command == meta ? KEY_META : KEY_CTLX;
    int k = get_key();
    drop_rest_of_character(k);
    return upperc(k & 0xFF) | (k & ~0xFF) | flag;
  }
  drop_rest_of_character(c);
  return c;
}
