// The virtual and physical screen images and the redisplay.
#pragma once
#include <cstdint>
#include <vector>

#include "text/line.h"

inline constexpr int ROW_INVALID = 0x01;
inline constexpr int ROW_CHANGED = 0x02;
inline constexpr int ROW_EXTENDED = 0x04;

struct VideoRow {
  int flags;
  int drawn_fore, drawn_back;
  int want_fore, want_back;
  int hl_start, hl_end;
  char* text;       // max_col characters
  uint32_t* glyph;  // per column: GLYPH_NONE, or the character shown there (display/glyphs.h)
  uint8_t* colour;  // per column: 0 for the row's colour, else a colour number + 1
};

extern VideoRow** virtual_rows;
extern VideoRow** physical_rows;
VideoRow* virtual_row(int row);  // null outside the allocated image

int vtinit();
void vttidy();
void vtfree();  // releases the images (tests)
// Makes the images hold at least rows by cols (they never shrink); FALSE without memory.
int vtgrow(int rows, int cols);
void vtmove(int row, int col);
void vtputc(int c);
void vtputs(const char* s);  // text by the display rules of the character set
void vteeol();
int update(int force);
void updupd(int force);  // writes the changed rows (all of them with force)
int upscreen(int f, int n);  // command update-screen
void update_size();
int pop(Buffer* bp);
// A pop-up waiting for its key shows its page again after a redraw of the whole terminal.
void show_popup_again();
void movecursor(int row, int col);

// The matches a search shows on the rows of its window (in reverse video, the current
// one in a colour of its own where the terminal has colours): the finder gives the byte
// spans of the matches in a line. A null finder shows none; either way the window is
// drawn again.
struct MatchSpan {
  int start, end;
  bool current;
};
using MatchFinder = void (*)(const Line* lp, std::vector<MatchSpan>& out);
struct Window;
void show_matches(Window* wp, MatchFinder finder);
bool matches_shown();
