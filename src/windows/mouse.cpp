// Mouse commands: placing the point, regions, scrolling, mode lines and screens. The
// mouse state (lastxpos, lastypos, lastmcmd, nclicks) links a press to its release.
#include "windows/mouse.h"

#include <string>

#include "base/globals.h"
#include "commands/corecmds.h"
#include "commands/motion.h"
#include "commands/regioncmds.h"
#include "display/message.h"
#include "platform/terminal.h"
#include "text/charset.h"
#include "text/killring.h"
#include "windows/screens.h"
#include "windows/wincmds.h"

namespace {

// Kinds of the previous mouse command (lastmcmd; 0 before the first).
constexpr int MOVE_PRESSED = 1;
constexpr int REGION_PRESSED = 2;
constexpr int REGION_RELEASED = 3;

constexpr int WHEEL_LINES = 3;

void translate() {
  ypos -= term.row_org;
  xpos -= term.col_org;
}

// Consecutive presses and releases of one family at one place count up; anything else
// starts again at one.
void count_clicks(bool region_family) {
  bool same_family = region_family ? (lastmcmd == REGION_PRESSED || lastmcmd == REGION_RELEASED)
                                   : lastmcmd == MOVE_PRESSED;
  if (!same_family || xpos != lastxpos || ypos != lastypos) nclicks = 0;
  ++nclicks;
}

void record_position() {
  lastxpos = xpos;
  lastypos = ypos;
}

// The start of every press: the screen under the pointer comes forward and the press is
// counted and recorded. Returns the window under the previous position.
Window* begin_press(int kind) {
  mouse_screen();
  translate();
  count_clicks(kind != MOVE_PRESSED);
  Window* previous = mousewindow(lastypos);
  record_position();
  lastmcmd = kind;
  return previous;
}

bool hilite_usable() { return hilite >= 0 && hilite <= 14; }

// The window under the pointer becomes current; the mode lines show the change.
void select_window(Window* wp, const Window* previous) {
  if (wp != previous || wp != curwp) upmode();
  curwp = wp;
  curbp = wp->buffer;
}

// The line under the pointer, the column corrected for a point line shown shifted.
Line* line_under_pointer(Window* wp) {
  if (wp == curwp && mouseline(wp, ypos) == wp->point_line) xpos += lbound;
  return mouseline(wp, ypos);
}

void place_point(Window* wp) {
  Line* lp = line_under_pointer(wp);
  if (lp == nullptr) return;
  wp->point_line = lp;
  wp->point_offset = mouseoffset(wp, lp, xpos);
  wp->update_flags |= WIN_MOVE;
}

void shift_columns(Window* wp, int dx, int flags) {
  wp->first_col = wp->first_col + dx < 0 ? 0 : wp->first_col + dx;
  wp->update_flags |= flags;
}

// A drag that starts at the screen's top-left corner carries the screen's origin to
// where it ends.
int move_origin() {
  new_row_org(TRUE, term.row_org + ypos);
  new_col_org(TRUE, term.col_org + xpos);
  return TRUE;
}

int resize_to_pointer() {
  newwidth(TRUE, xpos + 1);
  newsize(TRUE, ypos + 1);
  return TRUE;
}

// "SCREEN0", "SCREEN1" ...: the first name of the run's count that no screen has.
int new_numbered_screen() {
  std::string name;
  do name = "SCREEN" + std::to_string(scrcounter++);
  while (lookup_screen(name.c_str()) != nullptr);
  return select_screen(new_screen_here(name.c_str()), TRUE);
}

// The front screen goes; the last one takes the editor with it.
int delete_front_screen() {
  if (first_screen->next == nullptr) return quit(FALSE, 1);
  Screen* old = first_screen;
  select_screen(old->next, FALSE);
  unlist_screen(old);
  free_screen(old);
  return TRUE;
}

int drag_mode_line(Window* press, Window* release, int dx, int dy) {
  if (dx != 0 && (diagflag || dy == 0)) {
    shift_columns(press, dx, WIN_MODE | WIN_HARD);
    if (dy == 0) return TRUE;
  }
  if (press->next == nullptr) return FALSE;
  if (dy > 0) {  // dragged up: the window above the mode line shrinks
    if (release != press) return FALSE;
    select_window(press, curwp);
    return shrinkwind(TRUE, dy);
  }
  if (release != press->next) return FALSE;
  select_window(press, curwp);
  return enlargewind(TRUE, -dy);
}

int drag_text(Window* press, Window* release, int dx, int dy) {
  if (ismodeline(release, ypos) || release != press) return FALSE;
  if (dx != 0 && (diagflag || dy == 0)) shift_columns(press, dx, WIN_MODE);
  select_window(press, curwp);
  return mvdnwind(TRUE, dy);  // the text follows the pointer
}

// Scrolls the window under the pointer without making it current.
int scroll_under_pointer(int lines) {
  translate();
  Window* wp = mousewindow(ypos);
  if (wp == nullptr) return FALSE;
  Window* saved = curwp;
  curwp = wp;
  int status = mvupwind(TRUE, lines);
  curwp = saved;
  return status;
}

}  // namespace

Window* mousewindow(int row) {
  if (row < 0) return nullptr;
  for (Window* wp = wheadp; wp != nullptr; wp = wp->next)
    if (row <= wp->top_row + wp->text_rows) return wp;
  return nullptr;
}

Line* mouseline(const Window* wp, int row) {
  if (ismodeline(wp, row)) return nullptr;
  Line* lp = wp->top_line;
  for (int r = wp->top_row; r < row; ++r) {
    if (lp == wp->buffer->header) return nullptr;
    lp = lp->next;
  }
  return lp;
}

// The character under the column: a click never lands inside one, and a wide one is
// under both its columns.
int mouseoffset(const Window* wp, const Line* lp, int col) {
  return offset_of_column(lp->text(), lp->length(), col + wp->first_col, tabsize, disphigh);
}

bool ismodeline(const Window* wp, int row) { return modeflag && row == wp->top_row + wp->text_rows; }

void mouse_screen() {
  auto contains = [](int row_org, int col_org, int last_row, int ncol) {
    return ypos >= row_org && ypos <= row_org + last_row && xpos >= col_org && xpos <= col_org + ncol - 1;
  };
  if (contains(term.row_org, term.col_org, term.last_row, term.ncol)) return;
  for (Screen* sp = first_screen->next; sp != nullptr; sp = sp->next) {
    if (!contains(sp->row_org, sp->col_org, sp->last_row, sp->ncol)) continue;
    select_screen(sp, FALSE);
    lastxpos = lastypos = -1;
    return;
  }
}

int movemd(int f, int n) {
  Window* previous = begin_press(MOVE_PRESSED);
  Window* wp = mousewindow(ypos);
  if (wp == nullptr) return FALSE;
  select_window(wp, previous);
  place_point(wp);
  return TRUE;
}

int movemu(int f, int n) {
  translate();
  if (xpos == lastxpos && ypos == lastypos) return FALSE;
  if (lastypos == term.last_row && lastxpos == term.ncol - 1) return resize_to_pointer();
  if (lastypos == 0 && lastxpos == 0) return move_origin();

  Window* press = mousewindow(lastypos);
  Window* release = mousewindow(ypos);
  if (press == nullptr || release == nullptr) return FALSE;
  int dy = lastypos - ypos;
  int dx = lastxpos - xpos;
  bool on_mode_line = ismodeline(press, lastypos);
  record_position();
  return on_mode_line ? drag_mode_line(press, release, dx, dy) : drag_text(press, release, dx, dy);
}

int mregdown(int f, int n) {
  Window* previous = begin_press(REGION_PRESSED);
  if (xpos == 0 && ypos == 0) return new_numbered_screen();

  Window* wp = mousewindow(ypos);
  if (wp == nullptr) return FALSE;
  select_window(wp, previous);
  place_point(wp);
  if (nclicks >= 2) {
    lastflag &= ~CF_KILL;  // a kill of its own, not appended to the last one
    return killregion(FALSE, 1);
  }
  if (hilite_usable()) {  // a new highlighted region starts; the old one goes
    curwp->update_flags |= WIN_HARD;
    curwp->mark_line[hilite + 1] = nullptr;
    curwp->mark_offset[hilite + 1] = 0;
    curwp->mark_line[hilite] = curwp->point_line;
    curwp->mark_offset[hilite] = curwp->point_offset;
  }
  return setmark(FALSE, 1);
}

int mmove(int f, int n) {
  if (!hilite_usable() || lastmcmd != REGION_PRESSED) return TRUE;
  translate();
  Window* press = mousewindow(lastypos);
  if (press == nullptr || ismodeline(press, lastypos)) return FALSE;
  Window* wp = mousewindow(ypos);
  if (wp != press) return FALSE;
  Line* lp = line_under_pointer(wp);
  if (lp != nullptr) {
    wp->mark_line[hilite + 1] = lp;
    wp->mark_offset[hilite + 1] = mouseoffset(wp, lp, xpos);
    wp->update_flags |= WIN_MOVE;
  }
  return TRUE;
}

int mregup(int f, int n) {
  translate();
  count_clicks(true);
  int press_x = lastxpos, press_y = lastypos;
  Window* press = mousewindow(press_y);
  if (press_x == 0 && press_y == 0) return move_origin();
  record_position();
  lastmcmd = REGION_RELEASED;

  if (press != nullptr && ismodeline(press, press_y)) return delwind(FALSE, 1);
  if (press_y == term.last_row) return ypos == term.last_row ? delete_front_screen() : TRUE;

  Window* wp = mousewindow(ypos);
  if (wp == nullptr) return FALSE;
  select_window(wp, curwp);
  if (nclicks < 3) place_point(wp);
  if (wp != press) {
    upmode();
    return TRUE;
  }
  switch (nclicks) {
    case 1: return copyregion(FALSE, 1);  // dragged from the press
    case 2: return yank(FALSE, 1);        // a click in place
    default: nclicks = 0; return TRUE;
  }
}

int resizm(int f, int n) {
  mouse_screen();
  translate();
  return resize_to_pointer();
}

int mscrollup(int f, int n) { return scroll_under_pointer(WHEEL_LINES); }

int mscrolldown(int f, int n) { return scroll_under_pointer(-WHEEL_LINES); }
