// The three key readers every other reader of keys uses.
#include "input/keyread.h"

#include "base/chartab.h"
#include "base/globals.h"
#include "display/display.h"
#include "display/message.h"
#include "platform/keyinput.h"
#include "platform/terminal.h"
#include "text/charset.h"

namespace {

bool paste_welcome = false;  // the reader waiting now takes a paste
int pushedkey = -1;
int (*savedgetc)() = nullptr;

int uneat() {
  term.op_getc = savedgetc;
  int k = pushedkey;
  pushedkey = -1;
  return k;
}

int next_entry() {
  if (cpending) {
    cpending = FALSE;
    return charpending;
  }
  return term.op_getc();
}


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
// recorded stays usable. A paste is not a key: it is never recorded.
void record(int c) {
  if (kbdmode != KBD_RECORD || c == PASTE_KEY) return;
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
  // A key pushed back comes before a playing macro's next value, and is not recorded a
  // second time.
  bool pushed = key_pushed_back();
  if (kbdmode == KBD_PLAY && !pushed && next_played(&c)) return c;
  c = next_entry();
  // Only the command loop and the prompts take a paste; every other wait for a key
  // ignores it with the bell.
  while (c == PASTE_KEY && !paste_welcome) {
    take_paste();
    term.op_beep();
    c = next_entry();
  }
  lastkey = c;
  if (!pushed) record(c);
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

bool key_pushed_back() { return pushedkey != -1; }

void reeat(int c) {
  if (pushedkey != -1) return;
  pushedkey = c;
  savedgetc = term.op_getc;
  term.op_getc = uneat;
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
  return control_folded(c);
}

int get_key_or_paste() {
  paste_welcome = true;
  int c = get_key();
  paste_welcome = false;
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

// Only the abort key is taken out of what was typed ahead; every other key stays queued
// in order for its turn. While a macro records, the abort key ends the recording as
// abort-command would, as its last value.
bool abort_typed() {
  if (!take_typed_key(abortc)) return false;
  record(ectoc(abortc));  // as the key reader gave it
  if (kbdmode == KBD_RECORD) kbdmode = KBD_STOP;
  return true;
}

bool aborted_at(long& steps) {
  if (++steps % ABORT_STEPS != 0 || !abort_typed()) return false;
  mlwrite("[Aborted]");
  return true;
}
