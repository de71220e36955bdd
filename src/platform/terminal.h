// The terminal driver: the one record, `term`, through which everything reaches the
// physical terminal.
#pragma once
#include <termios.h>

#include <cstdint>
#include <initializer_list>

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
  // Moves the rows top..bottom up by n rows (down for a negative n) with blank rows in
  // the current colours scrolled in, leaving the cursor at the start of the bottom row
  // (the top row for a negative n); FALSE, with nothing sent, when the terminal cannot.
  // Null for a terminal that never can.
  int (*op_scroll)(int top, int bottom, int n);
  // The foreground of the cells written next: a colour number, or -1 for the row's own,
  // row_fore. Null where op_set_fore serves for both.
  void (*op_cell_fore)(int color, int row_fore);
};

extern Terminal term;
extern bool eolexist;  // the terminal can erase to end of line
extern bool revexist;  // the terminal has reverse video
extern bool colorexist;  // the terminal has colours (its own map, or ANSI colours)
extern const char* os; // "UNIX"
extern const char* reset;  // the terminal's "is" string, written again at close

// The tty settings found at open and the raw ones in force while editing. raw_tty's
// VMIN/VTIME also record whether reads currently wait or time out.
extern struct termios saved_tty;
extern struct termios raw_tty;

// Installs the termcap driver's operations into `term` (the default at start-up).
void use_termcap_terminal();

int scopen();
void scclose();
void sckopen();
void sckclose();
void scmove(int row, int col);
void sceeol();
void sceeop();
void scbeep();
void screv(int state);
int scnothing(const char* name);
void scfcol(int color);
void scbcol(int color);
int scscroll(int top, int bottom, int n);
void sccellfcol(int color, int row_fore);

// Reasons the terminal description can be refused.
enum TermLoad { TLOAD_OK, TLOAD_NO_DATABASE, TLOAD_UNKNOWN, TLOAD_TOO_SMALL, TLOAD_TOO_WEAK };
// Reads the termcap entry of a terminal type: geometry, capability strings, the
// capability check and the key capabilities (handed to addkey). Part of scopen.
int tcapload(const char* termname);
// True when the terminal type's name begins with one of the family names, as
// "xterm-256color" with "xterm".
bool in_terminal_family(const char* termname, std::initializer_list<const char*> families);

int ttopen();
// ttclose leaves the terminal's alternate screen; this enters it again once the tty is
// raw (scopen does, and the return from a child), where the description has one.
void enter_alternate_screen();
int ttclose();
int ttflush();
void ttputc(int c);
void putpad(const char* s);
int spal(const char* text);  // $palette: KEYMAP and CLRMAP entries

// Where flushed output goes: standard output by default; tests may count the writes.
// Returns the number of bytes written, negative on failure.
extern long (*tty_write)(const char* bytes, long count);
