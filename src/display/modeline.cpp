// Mode lines: each window's status row, rendered into the virtual screen like any other
// row so that an unchanged one costs nothing at output time.
#include <charconv>
#include <cstring>

#include "base/bounded.h"
#include "base/globals.h"
#include "display/display.h"
#include "display/message.h"
#include "platform/clock.h"
#include "platform/terminal.h"
#include "text/line.h"
#include "text/linenum.h"

namespace {

void put_number(long value) {
  char digits[24];
  // The last byte is held back from the conversion so that the terminator below always has room.
  auto result = std::to_chars(digits, digits + sizeof digits - 1, value);
  *result.ptr = '\0';
  vtputs(digits);
}

void put_modes(const Buffer* bp) {
  vtputc('(');
  bool first = true;
  for (int i = 0; i < NUM_MODES; ++i) {
    // Bit i of the mask selects modename[i]; with bits 0 and 2 set, two names appear with one
    // space between them.
    if (!(bp->modes & (1 << i))) continue;
    if (!first) vtputc(' ');
    vtputs(modename[i]);
    first = false;
  }
  vtputs(") ");
}

}  // namespace

void modeline(Window* wp) {
  // With mode lines off, the redisplay counts this row as window text, so drawing here would
  // overwrite a buffer line.
  if (!modeflag) return;
  int row = wp->top_row + wp->text_rows;
  // A window with top_row 0 and 10 text rows has its mode line on row 10; last_row itself belongs
  // to the message line.
  VideoRow* vp = row < term.last_row ? virtual_row(row) : nullptr;
  if (vp == nullptr) return;
  vp->flags |= ROW_CHANGED;
  vp->hl_start = 0;
  vp->hl_end = term.ncol;
  vp->want_fore = 7;
  vp->want_back = 0;

  // Without reverse video, dashes set the rows of other windows apart from text.
  int fill = wp == curwp ? '=' : (revexist ? ' ' : '-');
  const Buffer* bp = wp->buffer;
  vtmove(row, 0);
  taboff = 0;
  vtputc(bp->flags & BUF_TRUNCATED ? '#' : fill);
  vtputc(bp->flags & BUF_CHANGED ? '*' : fill);
  if (bp->flags & BUF_NARROWED) {
    vtputs("<>");
  } else {
    // Two fill characters take the same width as "<>", so what follows keeps its column.
    vtputc(fill);
    vtputc(fill);
  }

  vtputc(' ');
  vtputs(PRODUCT);
  vtputc(' ');
  vtputs(VERSION);
  vtputc(' ');
  // Only the last window in the list carries the clock, and lasttime records the text it shows.
  if (timeflag && wp->next == nullptr) {
    char now[NTIME];
    getdtime(now);
    if (now[0] != '\0') {
      vtputc('[');
      vtputs(now);
      vtputs("] ");
      copy_field(lasttime, now);
    }
  }
  if (dispundo && wp == curwp) {
    vtputc('{');
    put_number(bp->undo_count);
    vtputs("} ");
  }
  if (wp->first_col > 0) {
    vtputs("[<");
    put_number(wp->first_col);
    vtputc(']');
  }
  if (posflag && wp == curwp) {
    vtputs("L:");
    put_number(line_number(wp->buffer, wp->point_line));
    vtputs(" C:");
    put_number(column_of(curwp->point_line, curwp->point_offset, false));
    vtputc(' ');
  }
  put_modes(bp);

  vtputc(fill);
  vtputc(fill);
  vtputc(' ');
  vtputs(bp->name);
  vtputc(' ');
  vtputc(fill);
  vtputc(fill);
  if (bp->file_name[0] != '\0') {
    vtputs(" File: ");
    vtputs(bp->file_name);
    vtputc(' ');
  }
  while (vtcol < term.ncol) vtputc(fill);
}

void upmode() {
  for (Window* wp = wheadp; wp != nullptr; wp = wp->next) wp->update_flags |= WIN_MODE;
}

void upwind() {
  // WIN_HARD makes the next update render all the window's rows again; nothing is drawn here.
  for (Window* wp = wheadp; wp != nullptr; wp = wp->next) wp->update_flags |= WIN_MODE | WIN_HARD;
}

// "hh:mm": characters 11 to 15 of the clock text.
void getdtime(char* dest) {
  const char* text = timeset();
  // Index 15 must exist; a shorter text gives an empty string, and modeline then leaves the clock
  // out.
  if (std::strlen(text) < 16) {
    dest[0] = '\0';
    return;
  }
  bytecopy(dest, text + 11, NTIME - 1);
}
