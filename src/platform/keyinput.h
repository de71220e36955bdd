// Keyboard input: the byte reader, key-sequence translation into single key codes, and
// the input queue drained by term.op_getc.
#pragma once
#include <cstdint>
#include <string>

#include "base/keycode.h"

inline constexpr int NQUEUE = 256;     // entries of the input queue
inline constexpr int NSEQNODES = 300;  // nodes of the key-sequence tree

// A node of the key-sequence tree: a node without child ends a complete sequence, one
// with a child is only a prefix.
struct SeqNode {
  SeqNode* sibling;  // next alternative at the same position
  SeqNode* child;    // first node of the next position
  unsigned char byte;
  int32_t code;      // the key code of the sequence that created the node
};

int ttgetc();    // term.op_getc of the termcap driver
int typahead();  // non-zero when input is waiting
int queued_byte();  // the next byte of the queue without taking it; -1 when empty
// Work the editor does while it waits for a key (the crash journal's flush): `due` gives
// the milliseconds to wait for a key before `run`, 0 to run at once, -1 for none.
struct IdleWork {
  int (*due)();
  void (*run)();
};
extern IdleWork idle_work;  // unset: waits are never cut short

int grabwait();
int grabnowait();
// Reads the bytes already waiting (without blocking) into the queue and takes the first
// key with code `key` out of it; the keys before and after it stay queued in order.
bool take_typed_key(int key);
// A key code with a control character in its low byte as the key reader gives it: the
// letter with KEY_CTRL.
inline int control_folded(int c) {
  return (c & 0xFF) < 0x20 || (c & 0xFF) == 0x7F ? (c ^ 0x40) | KEY_CTRL : c;
}
void qin(int entry);
void qrep(int begin, int entry);  // the entries from begin on become entry
void cook();
int addkey(const unsigned char* seq, int code);
int addkey(const char* seq, int code);
// The rest of the key whose first entry ttgetc returned, dropped: a wait that consumes
// any one key takes it whole (an ESC and what followed it, a mouse report).
void drop_rest_of_key();
// Teaches the reader the terminal's SGR mouse reports, which it turns into mouse keys.
int add_mouse_reports();

// The byte source below the key-sequence reader. The tty is the default; the
// in-process tests install their own.
struct ByteSource {
  // A byte 0..255; -1 when timeout_ms > 0 passed without one; -2 on error or end of
  // input. A timeout of 0 or less waits without limit.
  int (*read_byte)(int timeout_ms);
  int (*bytes_waiting)();
};
extern ByteSource byte_source;
void use_tty_byte_source();

void keyinput_reset();  // empties the queue and the sequence tree

// A bracketed paste arrives as this one queue entry, its text held aside until taken.
// Outside the 16 bits of a key code, so that no binding can match it, and with a
// printable low byte, so that the key reader does not fold it into a control key.
inline constexpr int PASTE_KEY = 0x10000 | 'P';
inline constexpr int PASTE_SILENCE_MS = 2000;  // a paste without its end marker ends after this
// A whole escape sequence that names no key: outside the 16 bits of a key code, so that
// no binding matches it, and with the function flag, so that no reader takes it for text.
inline constexpr int UNKNOWN_KEY = 0x10000 | KEY_FUNC | '?';

// How long the reader waits for the next byte of a sequence, in milliseconds; a lone ESC
// is taken once it passed.
inline constexpr int SEQ_WAIT_DEFAULT_MS = 50;
extern int seq_wait_ms;
// The text of the last paste, its markers removed, and no longer held.
std::string take_paste();

// When this environment variable is set, ttgetc writes IDLE_MARKER to standard output
// each time it is about to block for a key, so that tests can wait for the editor.
inline constexpr const char* IDLE_ENV = "QUILL_TEST_IDLE";
inline constexpr const char* IDLE_MARKER = "\x1b]7777;idle\x07";
