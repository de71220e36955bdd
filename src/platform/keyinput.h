// Keyboard input: the byte reader, key-sequence translation into single key codes, and
// the input queue drained by term.op_getc.
#pragma once

int ttgetc();    // term.op_getc of the termcap driver
int typahead();  // non-zero when input is waiting
int grabwait();
int grabnowait();
void qin(int entry);
void qrep(int entry);
void cook();
int addkey(const unsigned char* seq, int code);
int addkey(const char* seq, int code);

// The byte source below the key-sequence reader. The tty is the default; the
// in-process tests install their own.
struct ByteSource {
  // A byte 0..255; -1 when timeout_tenths > 0 passed without one; -2 on error or end of
  // input. A timeout of 0 or less waits without limit.
  int (*read_byte)(int timeout_tenths);
  int (*bytes_waiting)();
};
extern ByteSource byte_source;
void use_tty_byte_source();

void keyinput_reset();  // empties the queue and the sequence tree
