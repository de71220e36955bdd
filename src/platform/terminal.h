// The terminal driver: the one record, `term`, through which everything reaches the
// physical terminal.
#pragma once
#include <cstdint>

struct Terminal {
  int max_row = 120;
  int last_row = 0;
  int max_col = 132;
  int ncol = 0;
  int row_org = 0;
  int col_org = 0;
  int ext_margin = 8;
  int ext_jump = 64;
  int32_t fence_pause = 10;

  int (*op_open)();
  void (*op_close)();
  void (*op_keypad_on)();
  void (*op_keypad_off)();
  int (*op_getc)();
  void (*op_putc)(int c);
  int (*op_flush)();
  void (*op_move)(int row, int col);
  void (*op_erase_eol)();
  void (*op_erase_page)();
  void (*op_erase_page_alt)();
  void (*op_beep)();
  void (*op_reverse)(int state);
  int (*op_resolution)(const char* name);
  void (*op_set_fore)(int color);
  void (*op_set_back)(int color);
};

extern Terminal term;
extern bool eolexist;  // the terminal can erase to end of line
extern bool revexist;  // the terminal has reverse video
extern const char* os; // "UNIX"

// Installs the termcap driver's operations into `term` (the default at start-up).
void use_termcap_terminal();

int ttopen();
int ttclose();
int ttflush();
void ttputc(int c);
void putpad(const char* s);
int spal(const char* text);  // $palette: KEYMAP and CLRMAP entries
