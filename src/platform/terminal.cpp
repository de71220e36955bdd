// The termcap terminal driver: describes the terminal from its termcap entry, switches
// the tty to raw mode and back, and buffers every byte of output.
#include "platform/terminal.h"

#include <termcap.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/bounded.h"
#include "base/globals.h"
#include "base/keycode.h"
#include "platform/cursormove.h"
#include "platform/hangup.h"
#include "platform/keyinput.h"
#include "platform/keyseq.h"
#include "platform/mousemode.h"
#include "platform/resize.h"

Terminal term;
bool eolexist = true;
bool revexist = false;
bool colorexist = false;
const char* os = "UNIX";
const char* reset = nullptr;
struct termios saved_tty;
struct termios raw_tty;

namespace {

long write_stdout(const char* bytes, long count) {
  long done = 0;
  while (done < count) {
    ssize_t n = write(STDOUT_FILENO, bytes + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return done > 0 ? done : -1;
    done += n;
  }
  return done;
}

}  // namespace

long (*tty_write)(const char* bytes, long count) = write_stdout;

namespace {

// Capability strings, by position; the colour map is positions CAP_C0..CAP_C0+15.
enum Cap { CAP_CL, CAP_CM, CAP_CE, CAP_SE, CAP_SO, CAP_IS, CAP_KS, CAP_KE, CAP_C0, CAP_COUNT = CAP_C0 + 16 };

const char* const cap_names[CAP_COUNT] = {"cl", "cm", "ce", "se", "so", "is", "ks", "ke",
                                          "c0", "c1", "c2", "c3", "c4", "c5", "c6", "c7",
                                          "d0", "d1", "d2", "d3", "d4", "d5", "d6", "d7"};
const char* caps[CAP_COUNT];
bool cap_owned[CAP_COUNT];  // replaced through a CLRMAP entry: a heap copy of our own

struct KeyCap {
  const char* name;
  int code;
};
const KeyCap key_caps[] = {
    {"bt", 0x2169}, {"k1", 0x0831}, {"k2", 0x0832}, {"k3", 0x0833}, {"k4", 0x0834}, {"k5", 0x0835},
    {"k6", 0x0836}, {"k7", 0x0837}, {"k8", 0x0838}, {"k9", 0x0839}, {"k0", 0x0830}, {"k;", 0x0830},
    {"F1", 0x2831}, {"F2", 0x2832}, {"F3", 0x2833}, {"F4", 0x2834}, {"F5", 0x2835}, {"F6", 0x2836},
    {"F7", 0x2837}, {"F8", 0x2838}, {"F9", 0x2839}, {"FA", 0x2830}, {"kA", 0x014F}, {"kb", 0x0148},
    {"kC", 0x014C}, {"kD", 0x0844}, {"kd", 0x084E}, {"kE", 0x014B}, {"kF", 0x0156}, {"kH", 0x083E},
    {"@7", 0x083E}, {"kh", 0x083C}, {"kI", 0x0843}, {"kL", 0x014B}, {"kl", 0x0842}, {"kN", 0x0856},
    {"kP", 0x085A}, {"kR", 0x015A}, {"kr", 0x0846}, {"ku", 0x0850}, {"K1", 0x083C}, {"K2", 0x0856},
    {"K3", 0x0020}, {"K4", 0x083E}, {"K5", 0x0156}, {"kw", 0x0145},
};

char termcap_entry[1024];  // tgetent's buffer
char cap_area[2048];       // the capability strings, copied here for the whole run
int cap_used = 0;
bool sized_before = false;  // the screen images exist: reopening may not grow them

unsigned char out_buf[256];
int out_used = 0;
int cur_fore = -1;
int cur_back = -1;
// Without a colour map of its own, a terminal's ANSI colours serve the syntax colours
// alone, so that nothing else it shows changes.
const char* ansi_fore = nullptr;  // "AF"
const char* orig_pair = nullptr;  // "op": the terminal's own colours again
// The terminal's own foreground alone, where "op" is ANSI's and so is known to have it:
// the background is never changed here, and this is the shorter string.
const char* orig_fore = nullptr;
int cell_fore = -1;
bool tty_raw = false;  // saved_tty holds settings to go back to

// Copies a capability string into cap_area; null when the terminal lacks it.
const char* fetch_string(const char* name) {
  char* found = tgetstr(const_cast<char*>(name), nullptr);
  if (found == nullptr) return nullptr;
  int len = static_cast<int>(std::strlen(found));
  if (cap_used + len + 1 > static_cast<int>(sizeof cap_area)) return nullptr;
  char* dest = cap_area + cap_used;
  bytecopy(dest, found, len);
  cap_used += len + 1;
  return dest;
}

void forget_owned_colors() {
  for (int i = 0; i < CAP_COUNT; ++i) {
    if (cap_owned[i]) std::free(const_cast<char*>(caps[i]));
    cap_owned[i] = false;
  }
}

// Bracketed paste, turned on while the tty is raw: the description's own strings, else
// those of the terminal families known to have it.
const char* paste_on = nullptr;
const char* paste_off = nullptr;

void load_paste_strings(const char* termname) {
  paste_on = fetch_string("BE");
  paste_off = fetch_string("BD");
  if (paste_on != nullptr && paste_off != nullptr) return;
  paste_on = paste_off = nullptr;
  if (in_terminal_family(termname, {"xterm", "tmux", "screen", "rxvt"})) {
    paste_on = "\x1b[?2004h";
    paste_off = "\x1b[?2004l";
  }
}

// The alternate screen, entered while the tty is raw, so that the shell's screen comes
// back untouched after editing and around every child.
const char* alternate_on = nullptr;
const char* alternate_off = nullptr;
bool in_alternate = false;

// Scrolling a region of rows: a scroll region with forward and reverse scrolls, or
// line deletion and insertion; each one by one line or by a count.
struct ScrollCaps {
  const char *cs, *sf, *sr, *SF, *SR, *al, *dl, *AL, *DL;
};
ScrollCaps scroll_caps;

// The scroll region the terminal has, kept from one scroll to the next so that scrolling
// the same window again sends no region: its rows, or the whole terminal (bottom < 0).
// Not known after the screen was cleared, as a resize may have reset it meanwhile.
struct ScrollRegion {
  int top = 0;
  int bottom = -1;
  bool known = true;
};
ScrollRegion region;

bool whole_region() { return region.known && region.bottom < 0; }

// Where the terminal's cursor is, as far as the driver can tell: set by its own moves and
// scrolls, carried along by printable ASCII, and not known (row < 0) after anything else,
// such as a character of several bytes or the last column's pending wrap.
struct Cursor {
  int row = -1;
  int col = -1;
};
Cursor cursor;
CursorMoves moves;

void lose_cursor() { cursor = Cursor{}; }

// Moves up and down stop at a scroll margin: only within the region are they safe.
bool rows_relative(int from, int to) {
  if (!region.known) return false;
  if (region.bottom < 0) return true;
  auto inside = [](int row) { return row >= region.top && row <= region.bottom; };
  return inside(from) && inside(to);
}

void set_region(int top, int bottom) {
  if (top == 0 && bottom == term.max_row) bottom = -1;
  if (region.known && region.top == top && region.bottom == bottom) return;
  putpad(tgoto(scroll_caps.cs, bottom < 0 ? term.max_row : bottom, top));
  region = ScrollRegion{top, bottom, true};
  lose_cursor();  // many terminals send it home
}

void load_scroll_strings() {
  scroll_caps = ScrollCaps{fetch_string("cs"), fetch_string("sf"), fetch_string("sr"),
                           fetch_string("SF"), fetch_string("SR"), fetch_string("al"),
                           fetch_string("dl"), fetch_string("AL"), fetch_string("DL")};
}

// n times the one-line string, or once the counted one when the terminal has it.
void repeat_cap(const char* one, const char* counted, int n) {
  if (counted != nullptr && (n > 1 || one == nullptr)) {
    putpad(tgoto(counted, 0, n));
    return;
  }
  for (int i = 0; i < n; ++i) putpad(one);
}

int putc_for_tputs(int c) {
  ttputc(c);
  return c;
}

// Also after a suspension, when changed buffers may exist: they are saved on the way out.
[[noreturn]] void open_failure(const char* message) { terminal_lost(message); }

// The tty made raw, and the modes turned on in a raw tty; ttopen does both.
int raw_tty_on();
void terminal_modes_on();

}  // namespace

bool in_terminal_family(const char* termname, std::initializer_list<const char*> families) {
  for (const char* family : families)
    if (std::strncmp(termname, family, std::strlen(family)) == 0) return true;
  return false;
}

int tcapload(const char* termname) {
  int found = tgetent(termcap_entry, termname);
  if (found < 0) return TLOAD_NO_DATABASE;
  if (found == 0) return TLOAD_UNKNOWN;

  int rows = tgetnum(const_cast<char*>("li"));
  int cols = tgetnum(const_cast<char*>("co"));
  if (rows - 1 < 3 || cols < 3) return TLOAD_TOO_SMALL;
  term.last_row = rows - 1;
  term.ncol = cols;

  forget_owned_colors();
  cap_used = 0;
  cur_fore = cur_back = -1;  // whatever the terminal shows now is unknown
  reset = fetch_string("is");
  bool has_up = tgetstr(const_cast<char*>("up"), nullptr) != nullptr;
  for (int i = 0; i < CAP_COUNT; ++i) caps[i] = fetch_string(cap_names[i]);
  ansi_fore = fetch_string("AF");
  orig_pair = fetch_string("op");
  orig_fore = orig_pair != nullptr && std::strcmp(orig_pair, "\x1b[39;49m") == 0 ? "\x1b[39m" : orig_pair;
  cell_fore = -1;

  // Every screen is drawn by cursor addressing, so "cm" is needed even when "cl" exists.
  if (caps[CAP_CM] == nullptr || (caps[CAP_CL] == nullptr && !has_up)) return TLOAD_TOO_WEAK;

  revexist = caps[CAP_SO] != nullptr && caps[CAP_SE] != nullptr;
  eolexist = caps[CAP_CE] != nullptr;
  colorexist = caps[CAP_C0] != nullptr || ansi_fore != nullptr;
  load_paste_strings(termname);
  load_scroll_strings();
  alternate_on = fetch_string("ti");
  alternate_off = fetch_string("te");
  moves = CursorMoves(MoveCaps{caps[CAP_CM],       fetch_string("ho"), fetch_string("cr"), fetch_string("up"),
                       fetch_string("UP"), fetch_string("DO"), fetch_string("le"), fetch_string("LE"),
                       fetch_string("RI"), fetch_string("ch")});
  for (const KeyCap& k : key_caps) {
    char* seq = tgetstr(const_cast<char*>(k.name), nullptr);
    // Some descriptions give Shift+Up and Shift+Down as the scroll keys: a key with a
    // modifier is the grammar's, the same key whatever the description.
    if (seq != nullptr && modified_key(seq) == 0) addkey(seq, k.code);
  }
  return TLOAD_OK;
}

int scopen() {
  // Not one byte of set-up goes where no terminal listens.
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) open_failure("Cannot open terminal");
  const char* termname = std::getenv("TERM");
  if (termname == nullptr) open_failure("Environment variable TERM not defined!");
  int kept_last_row = term.last_row, kept_ncol = term.ncol;
  int loaded = tcapload(termname);
  switch (loaded) {
    case TLOAD_NO_DATABASE:
      open_failure("Cannot open termcap file");
    case TLOAD_UNKNOWN:
      open_failure(("Unknown terminal type " + std::string(termname) + "!").c_str());
    case TLOAD_TOO_SMALL:
      // Only at start-up: a terminal made too small during a suspension is waited for
      // to grow, as after any resize; the description loaded before stays.
      if (!sized_before) open_failure("Screen size is too small!");
      break;
    case TLOAD_TOO_WEAK:
      open_failure("This terminal doesn't have enough power to run loomWriter!");
    default:
      break;
  }
  // The screen images were sized at the first open; a terminal that grew meanwhile
  // (during a suspension) is used at no more than that size. One that kept its size
  // keeps the front screen's own size and width.
  if (sized_before && loaded != TLOAD_TOO_SMALL && !tinyterm && term.last_row == term.max_row &&
      term.ncol == term.max_col) {
    term.last_row = kept_last_row;
    term.ncol = kept_ncol;
  } else if (sized_before) {
    if (term.last_row > term.max_row) term.last_row = term.max_row;
    if (term.ncol > term.max_col) term.ncol = term.max_col;
    note_resize();  // the next key read fits the editor to the size it has now
  } else {
    term.max_row = term.last_row;
    term.max_col = term.ncol;
    sized_before = true;
  }
  // The initialisation string may reset (and so clear) the screen it lands on: it goes to
  // the alternate screen, and before the modes it could turn off.
  if (raw_tty_on() != 0) open_failure("Cannot open terminal");
  enter_alternate_screen();
  putpad(caps[CAP_IS]);
  terminal_modes_on();
  catch_resize();
  sckopen();
  return 0;
}

namespace {

int raw_tty_on() {
  os = "UNIX";
  lose_cursor();
  if (tcgetattr(STDIN_FILENO, &saved_tty) < 0) {
    std::perror("Cannot tcgetattr");
    return -1;
  }
  tty_raw = true;
  raw_tty = saved_tty;
  // A carriage return arrives as 13, and ^S/^Q reach the editor instead of pausing output.
  raw_tty.c_iflag &= ~(INLCR | IGNCR | ICRNL | IXON | IXANY | IXOFF);
  // Interrupt, quit and suspend characters arrive as keys; no line editing, no echo.
  raw_tty.c_lflag &= ~(ISIG | ICANON | ECHO | IEXTEN);
  // Wait for one byte at a time.
  raw_tty.c_cc[VMIN] = 1;
  raw_tty.c_cc[VTIME] = 0;
  // Literal-next would swallow ^V.
  raw_tty.c_cc[VLNEXT] = 255;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw_tty) < 0) {
    std::perror("Cannot tcsetattr");
    return -1;
  }
  return 0;
}

void terminal_modes_on() {
  mouse_open();
  putpad(paste_on);
}

}  // namespace

int ttopen() {
  if (raw_tty_on() != 0) return -1;
  terminal_modes_on();
  return 0;
}

void enter_alternate_screen() {
  if (!tty_raw || in_alternate || alternate_on == nullptr || alternate_off == nullptr) return;
  putpad(alternate_on);
  in_alternate = true;
}

int ttclose() {
  mouse_close();
  if (!whole_region() && scroll_caps.cs != nullptr) {
    // The program after us scrolls the whole terminal. Setting the region moves the
    // cursor, which every way out has left at the start of the bottom row.
    const char* whole = tgoto(scroll_caps.cs, term.max_row, 0);
    tty_write(whole, static_cast<long>(std::strlen(whole)));
    if (caps[CAP_CM] != nullptr) {
      const char* bottom = tgoto(caps[CAP_CM], 0, term.last_row);
      tty_write(bottom, static_cast<long>(std::strlen(bottom)));
    }
  }
  region = ScrollRegion{};
  lose_cursor();  // the next program moves it
  if (reset != nullptr) tty_write(reset, static_cast<long>(std::strlen(reset)));
  if (!tty_raw) return 0;
  if (paste_off != nullptr) tty_write(paste_off, static_cast<long>(std::strlen(paste_off)));
  if (in_alternate) {
    putpad(alternate_off);
    ttflush();
    in_alternate = false;
  }
  tty_raw = false;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &saved_tty) < 0) {
    std::perror("Cannot tcsetattr");
    return -1;
  }
  return 0;
}

void scclose() {
  putpad(caps[CAP_KE]);
  ttflush();
  ttclose();
}

void sckopen() {
  putpad(caps[CAP_KS]);
  ttflush();
}

void sckclose() {
  putpad(caps[CAP_KE]);
  ttflush();
}

void ttputc(int c) {
  if (out_used == static_cast<int>(sizeof out_buf)) ttflush();
  out_buf[out_used++] = static_cast<unsigned char>(c);
  if (cursor.row < 0) return;
  if (c >= 0x20 && c < 0x7F && cursor.col + 1 < term.ncol)
    ++cursor.col;
  else
    lose_cursor();
}

int ttflush() {
  if (out_used == 0) return 0;
  long count = out_used;
  out_used = 0;
  return tty_write(reinterpret_cast<const char*>(out_buf), count) == count ? 0 : 1;
}

// A string of the terminal leaves the cursor where it was; those that move it say so.
void putpad(const char* s) {
  if (s == nullptr) return;
  Cursor kept = cursor;
  tputs(s, 1, putc_for_tputs);
  cursor = kept;
}

void scmove(int row, int col) {
  if (caps[CAP_CM] == nullptr) return;
  putpad(moves.move(cursor.row, cursor.col, row, col, rows_relative(cursor.row, row)).c_str());
  cursor = Cursor{row, col};
}

void sceeol() { putpad(caps[CAP_CE]); }

void sceeop() {
  term.op_set_fore(gfcolor);
  term.op_set_back(gbcolor);
  putpad(caps[CAP_CL]);
  if (!whole_region()) region.known = false;
  lose_cursor();
}

int scscroll(int top, int bottom, int n) {
  const ScrollCaps& c = scroll_caps;
  int count = n > 0 ? n : -n;
  if (top < 0 || bottom <= top || count == 0 || count > bottom - top) return FALSE;
  bool region = c.cs != nullptr && (n > 0 ? c.sf != nullptr || c.SF != nullptr : c.sr != nullptr || c.SR != nullptr);
  bool lines = (c.al != nullptr || c.AL != nullptr) && (c.dl != nullptr || c.DL != nullptr);
  if (region) {
    set_region(top, bottom);
    scmove(n > 0 ? bottom : top, 0);
    if (n > 0)
      repeat_cap(c.sf, c.SF, count);
    else
      repeat_cap(c.sr, c.SR, count);
    cursor = Cursor{n > 0 ? bottom : top, 0};
    return TRUE;
  }
  if (!lines) return FALSE;
  if (c.cs != nullptr) set_region(0, term.max_row);  // insertions and deletions keep within it
  // The rows below the region go up with the deletion and come back with the insertion.
  int gone = n > 0 ? top : bottom - count + 1;
  int opened = n > 0 ? bottom - count + 1 : top;
  scmove(gone, 0);
  repeat_cap(c.dl, c.DL, count);
  scmove(opened, 0);
  repeat_cap(c.al, c.AL, count);
  if (n > 0 && opened != bottom) scmove(bottom, 0);
  cursor = Cursor{n > 0 ? bottom : top, 0};
  return TRUE;
}

void scbeep() { ttputc(7); }

void screv(int state) {
  if (state) {
    putpad(caps[CAP_SO]);
    return;
  }
  putpad(caps[CAP_SE]);
  // Ending standout may reset the terminal's colours: send the current ones again.
  int fore = cur_fore, back = cur_back;
  cur_fore = cur_back = -1;
  if (fore >= 0) scfcol(fore);
  if (back >= 0) scbcol(back);
}

int scnothing(const char*) { return FALSE; }

void sccellfcol(int color, int row_fore) {
  if (caps[CAP_C0] != nullptr) {
    scfcol(color >= 0 ? color : row_fore);
    return;
  }
  if (ansi_fore == nullptr || color == cell_fore) return;
  if (color >= 0)
    putpad(tgoto(ansi_fore, 0, color & 7));
  else
    putpad(orig_fore != nullptr ? orig_fore : tgoto(ansi_fore, 0, 7));
  cell_fore = color;
}

void scfcol(int color) {
  if (color == cur_fore || caps[CAP_C0] == nullptr) return;
  putpad(caps[CAP_C0 + (color & 7)]);
  cur_fore = color;
}

void scbcol(int color) {
  if (color == cur_back || caps[CAP_C0] == nullptr) return;
  putpad(caps[CAP_C0 + 8 + (color & 7)]);
  cur_back = color;
}

int spal(const char* text) {
  if (text == nullptr) return FALSE;
  bool keymap = std::strncmp(text, "KEYMAP ", 7) == 0;
  bool clrmap = std::strncmp(text, "CLRMAP ", 7) == 0;
  if (!keymap && !clrmap) return FALSE;

  char word[NSTRING];
  const char* rest = text + 7;
  const char* space = std::strchr(rest, ' ');
  if (space == nullptr) return FALSE;
  bytecopy(word, rest, static_cast<int>(space - rest));
  const char* value = space + 1;

  if (keymap) return addkey(value, stock(word));

  char* end = nullptr;
  errno = 0;
  long index = std::strtol(word, &end, 10);
  if (word[0] == '\0' || *end != '\0' || errno != 0 || index < 0 || index > 15) return FALSE;
  char* copy = static_cast<char*>(std::malloc(std::strlen(value) + 1));
  if (copy != nullptr) std::memcpy(copy, value, std::strlen(value) + 1);
  int slot = CAP_C0 + static_cast<int>(index);
  // A string of our own is freed; one of the termcap area stays where it is.
  if (cap_owned[slot]) std::free(const_cast<char*>(caps[slot]));
  caps[slot] = copy;
  cap_owned[slot] = copy != nullptr;
  return TRUE;
}

void use_termcap_terminal() {
  term.op_open = scopen;
  term.op_close = scclose;
  term.op_keypad_on = sckopen;
  term.op_keypad_off = sckclose;
  term.op_getc = ttgetc;
  term.op_putc = ttputc;
  term.op_flush = ttflush;
  term.op_move = scmove;
  term.op_erase_eol = sceeol;
  term.op_erase_page = sceeop;
  term.op_erase_page_alt = sceeop;
  term.op_beep = scbeep;
  term.op_reverse = screv;
  term.op_resolution = scnothing;
  term.op_set_fore = scfcol;
  term.op_set_back = scbcol;
  term.op_scroll = scscroll;
  term.op_cell_fore = sccellfcol;
}
