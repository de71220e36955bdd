// Window commands. The windows of the front screen tile the rows above the message line
// in list order; every command here keeps that tiling and keeps wheadp equal to the front
// screen's first window.
#include "windows/wincmds.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "commands/motion.h"
#include "base/globals.h"
#include "display/display.h"
#include "display/message.h"
#include "platform/terminal.h"
#include "text/memory.h"
#include "text/window.h"

namespace {

// Forward n lines, stopping at the header line.
Line* forward_lines(const Buffer* bp, Line* lp, int n) {
  while (n-- > 0 && lp != bp->header) lp = lp->next;
  return lp;
}

// Back n lines, stopping at the first line.
Line* back_lines(const Buffer* bp, Line* lp, int n) {
  while (n-- > 0 && lp->prev != bp->header) lp = lp->prev;
  return lp;
}

// Lines from the window's top line to its point line (0 when the point is on the top
// line). The point always lies on the ring, so the walk ends.
int point_row(const Window* wp) {
  int row = 0;
  for (Line* lp = wp->top_line; lp != wp->point_line; lp = lp->next) ++row;
  return row;
}

void set_first_window(Window* wp) {
  wheadp = wp;
  first_screen->window_head = wp;
}

Window* window_before(const Window* wp) {
  Window* prev = nullptr;
  for (Window* w = wheadp; w != wp; w = w->next) prev = w;
  return prev;
}

void make_current(Window* wp) {
  curwp = wp;
  curbp = wp->buffer;
  upmode();
}

// Detaches an unlinked window from its buffer and frees it; a saved window that goes
// away is forgotten, so that a later window at the same address is not mistaken for it.
void free_window(Window* wp) {
  detach_window(wp);
  if (swindow == wp) swindow = nullptr;
  release(wp);
}

// The window whose rows change together with the current one's: the one below, or the
// one above for the bottom window.
Window* partner_window() {
  return curwp->next != nullptr ? curwp->next : window_before(curwp);
}

}  // namespace

int reposition(int f, int n) {
  curwp->target_row = f ? n : 0;
  curwp->update_flags |= WIN_FORCE;
  return TRUE;
}

int refresh(int f, int n) {
  if (f) {
    curwp->target_row = 0;
    curwp->update_flags |= WIN_FORCE;
  } else {
    sgarbf = TRUE;
  }
  return TRUE;
}

int nextwind(int f, int n) {
  Window* wp;
  if (!f) {
    wp = curwp->next != nullptr ? curwp->next : wheadp;
  } else {
    int count = gettwnum();
    if (n < 0) n = count + 1 + n;
    if (n < 1 || n > count) {
      mlwrite("Window number out of range");
      return FALSE;
    }
    wp = wheadp;
    while (--n > 0) wp = wp->next;
  }
  make_current(wp);
  return TRUE;
}

int prevwind(int f, int n) {
  if (f) return nextwind(f, opposite(n));
  Window* wp = window_before(curwp);
  if (wp == nullptr) {  // from the top window round to the bottom one
    wp = wheadp;
    while (wp->next != nullptr) wp = wp->next;
  }
  make_current(wp);
  return TRUE;
}

int mvdnwind(int f, int n) { return mvupwind(f, opposite(n)); }

int mvupwind(int f, int n) {
  Buffer* bp = curwp->buffer;
  Line* lp = n > 0 ? back_lines(bp, curwp->top_line, n) : forward_lines(bp, curwp->top_line, opposite(n));
  curwp->top_line = lp;
  curwp->update_flags |= WIN_HARD;
  for (int i = 0; i < curwp->text_rows; ++i) {
    if (lp == curwp->point_line) return TRUE;
    if (lp == bp->header) break;
    lp = lp->next;
  }
  curwp->point_line = forward_lines(bp, curwp->top_line, curwp->text_rows / 2);
  curwp->point_offset = 0;
  return TRUE;
}

int onlywind(int f, int n) {
  for (Window* wp = wheadp; wp != nullptr;) {
    Window* next = wp->next;
    if (wp != curwp) free_window(wp);
    wp = next;
  }
  curwp->next = nullptr;
  set_first_window(curwp);
  // The text stays where it was on the screen: the rows above now belong to this window.
  curwp->top_line = back_lines(curwp->buffer, curwp->top_line, curwp->top_row);
  curwp->top_row = 0;
  curwp->text_rows = term.last_row - 1;
  curwp->update_flags |= WIN_MODE | WIN_HARD;
  return TRUE;
}

int delwind(int f, int n) {
  if (wheadp->next == nullptr) {
    mlwrite("Can not delete this window");
    return FALSE;
  }
  Window* heir = nullptr;
  for (Window* wp = wheadp; wp != nullptr && heir == nullptr; wp = wp->next) {
    if (curwp->top_row == 0 ? wp->top_row == curwp->text_rows + 1
                            : wp->top_row + wp->text_rows == curwp->top_row - 1)
      heir = wp;
  }
  if (heir == nullptr || heir == curwp) {  // the rows do not tile: refuse, change nothing
    mlwrite("Can not delete this window");
    return FALSE;
  }
  if (curwp->top_row == 0) heir->top_row = 0;
  heir->text_rows += curwp->text_rows + 1;

  Window* gone = curwp;
  Window* prev = window_before(gone);
  if (prev == nullptr)
    set_first_window(gone->next);
  else
    prev->next = gone->next;
  free_window(gone);
  heir->update_flags |= WIN_HARD;
  make_current(heir);
  return TRUE;
}

int splitwind(int f, int n) {
  int rows = curwp->text_rows;
  if (rows < (modeflag ? 3 : 2)) {
    mlwrite("Cannot split a %d line window", rows);
    return FALSE;
  }
  auto* wp = static_cast<Window*>(room(sizeof(Window)));
  if (wp == nullptr) {
    mlabort("%%Out of memory");
    return FALSE;
  }
  std::memset(wp, 0, sizeof *wp);
  attach_window(wp, curbp);
  wp->point_line = curwp->point_line;
  wp->point_offset = curwp->point_offset;
  for (int i = 0; i < MARK_COUNT; ++i) {
    wp->mark_line[i] = curwp->mark_line[i];
    wp->mark_offset[i] = curwp->mark_offset[i];
  }
  wp->first_col = curwp->first_col;
  wp->fore_color = gfcolor;
  wp->back_color = gbcolor;

  int upper = (rows - 1) / 2;  // one row becomes the new mode line
  int lower = rows - upper - 1;
  int d = point_row(curwp);
  Line* top = curwp->top_line;
  if ((!f && d <= upper) || (f && n == 1)) {
    // The current window keeps the upper part; the point must not fall on the new
    // mode line.
    if (d == upper) top = forward_lines(curbp, top, 1);
    curwp->text_rows = upper;
    wp->next = curwp->next;
    curwp->next = wp;
    wp->top_row = curwp->top_row + upper + 1;
    wp->text_rows = lower;
  } else {
    // The new window goes above; the point keeps its screen row in the current one.
    Window* prev = window_before(curwp);
    if (prev == nullptr)
      set_first_window(wp);
    else
      prev->next = wp;
    wp->next = curwp;
    wp->top_row = curwp->top_row;
    wp->text_rows = upper;
    curwp->top_row += upper + 1;
    curwp->text_rows = lower;
    top = forward_lines(curbp, top, upper + 1);
  }
  curwp->top_line = wp->top_line = top;
  curwp->update_flags |= WIN_MODE | WIN_HARD;
  wp->update_flags |= WIN_MODE | WIN_HARD;
  return TRUE;
}

int enlargewind(int f, int n) {
  if (n < 0) return shrinkwind(f, opposite(n));
  if (wheadp->next == nullptr) {
    mlwrite("Only one window");
    return FALSE;
  }
  Window* partner = partner_window();
  if (n >= partner->text_rows + (modeflag ? 0 : 1)) {
    mlwrite("Impossible change");
    return FALSE;
  }
  if (partner == curwp->next) {
    partner->top_line = forward_lines(partner->buffer, partner->top_line, n);
    partner->top_row += n;
  } else {
    curwp->top_line = back_lines(curwp->buffer, curwp->top_line, n);
    curwp->top_row -= n;
  }
  curwp->text_rows += n;
  partner->text_rows -= n;
  curwp->update_flags |= WIN_MODE | WIN_HARD;
  partner->update_flags |= WIN_MODE | WIN_HARD;
  return TRUE;
}

int shrinkwind(int f, int n) {
  if (n < 0) return enlargewind(f, opposite(n));
  if (wheadp->next == nullptr) {
    mlwrite("Only one window");
    return FALSE;
  }
  if (n >= curwp->text_rows + (modeflag ? 0 : 1)) {
    mlwrite("Impossible change");
    return FALSE;
  }
  Window* partner = partner_window();
  if (partner == curwp->next) {
    partner->top_line = back_lines(partner->buffer, partner->top_line, n);
    partner->top_row -= n;
  } else {
    curwp->top_line = forward_lines(curwp->buffer, curwp->top_line, n);
    curwp->top_row += n;
  }
  curwp->text_rows -= n;
  partner->text_rows += n;
  curwp->update_flags |= WIN_MODE | WIN_HARD;
  partner->update_flags |= WIN_MODE | WIN_HARD;
  return TRUE;
}

int resize(int f, int n) {
  if (!f) return TRUE;
  long long change = static_cast<long long>(n) - curwp->text_rows;
  if (change == 0) return TRUE;
  return enlargewind(TRUE, static_cast<int>(std::clamp<long long>(change, -INT_MAX, INT_MAX)));
}

int nextup(int f, int n) {
  nextwind(FALSE, 1);
  backpage(f, n);
  prevwind(FALSE, 1);
  return TRUE;
}

int nextdown(int f, int n) {
  nextwind(FALSE, 1);
  forwpage(f, n);
  prevwind(FALSE, 1);
  return TRUE;
}

int savewnd(int f, int n) {
  swindow = curwp;
  return TRUE;
}

int restwnd(int f, int n) {
  for (Window* wp = wheadp; wp != nullptr; wp = wp->next) {
    if (wp == swindow) {
      make_current(wp);
      return TRUE;
    }
  }
  mlwrite("[No such window exists]");
  return FALSE;
}

namespace {

// Fits a screen's windows to n terminal lines. Windows that would start on or below the
// new message line go, and so does one that would keep only its mode line; the top window
// always stays, and the bottom one takes every row down to the message line. Returns
// whether `current` was among the windows that went.
bool fit_window_rows(Window* head, int n, const Window* current) {
  int last_start = modeflag ? n - 3 : n - 2;
  Window* last = head;
  while (last->next != nullptr && last->next->top_row <= last_start) last = last->next;
  bool lost_current = false;
  for (Window* wp = last->next; wp != nullptr;) {
    Window* next = wp->next;
    if (wp == current) lost_current = true;
    free_window(wp);
    wp = next;
  }
  last->next = nullptr;
  last->text_rows = n - last->top_row - 2;
  last->update_flags |= WIN_MODE | WIN_HARD;
  return lost_current;
}

// Removes the lowest window that is not `current`.
void drop_lowest_window(Window*& head, const Window* current) {
  Window* gone = nullptr;
  Window* before_gone = nullptr;
  for (Window *wp = head, *prev = nullptr; wp != nullptr; prev = wp, wp = wp->next) {
    if (wp == current) continue;
    gone = wp;
    before_gone = prev;
  }
  if (gone == nullptr) return;
  (before_gone != nullptr ? before_gone->next : head) = gone->next;
  free_window(gone);
}

// The text rows of each of the windows sizes[], `left` in all, in proportion to their
// sizes and at least one each (largest remainders first, the upper window on a tie).
std::vector<int> proportional_shares(const std::vector<int>& sizes, int left) {
  long long weight = 0;
  for (int size : sizes) weight += size;
  if (weight == 0) weight = 1;
  std::vector<int> shares;
  std::vector<long long> remainders;
  int given = 0;
  for (int size : sizes) {
    shares.push_back(std::max(1, static_cast<int>(size * static_cast<long long>(left) / weight)));
    remainders.push_back(size * static_cast<long long>(left) % weight);
    given += shares.back();
  }
  for (; given < left; ++given) {
    auto most = std::max_element(remainders.begin(), remainders.end());
    ++shares[most - remainders.begin()];
    *most = -1;
  }
  for (; given > left; --given) --*std::max_element(shares.begin(), shares.end());
  return shares;
}

// The windows' share of a terminal grown smaller, n lines: every window stays while each
// keeps one text row and its mode line, the text rows shared in proportion to the
// windows' sizes; else the windows below that do not fit go, never `current`.
void shrink_window_rows(Window*& head, int n, const Window* current) {
  int room = n - 1;  // the rows above the message line
  int count = 0;
  for (Window* wp = head; wp != nullptr; wp = wp->next) ++count;
  for (int excess = count - room / 2; excess > 0; --excess) drop_lowest_window(head, current);
  std::vector<int> sizes;
  for (Window* wp = head; wp != nullptr; wp = wp->next) sizes.push_back(wp->text_rows);
  std::vector<int> shares = proportional_shares(sizes, room - static_cast<int>(sizes.size()));
  int row = 0, i = 0;
  for (Window* wp = head; wp != nullptr; wp = wp->next, ++i) {
    wp->top_row = row;
    wp->text_rows = shares[i];
    wp->update_flags |= WIN_MODE | WIN_HARD;
    row += shares[i] + 1;
  }
}

void set_front_width(int n) {
  term.ext_margin = n / 10;
  term.ncol = n;
  term.ext_jump = n - 2 * term.ext_margin;
  for (Window* wp = wheadp; wp != nullptr; wp = wp->next)
    wp->update_flags |= WIN_MOVE | WIN_HARD | WIN_MODE;
  sgarbf = TRUE;
}

}  // namespace

int newsize(int f, int n) {
  if (!f) n = term.max_row + 1;
  if (n < 3 || n > term.max_row + 1) {
    mlwrite("%%Screen size out of range");
    return FALSE;
  }
  if (n - 1 == term.last_row) return TRUE;
  if (fit_window_rows(wheadp, n, curwp)) make_current(wheadp);
  term.last_row = n - 1;
  sgarbf = TRUE;
  return TRUE;
}

int newwidth(int f, int n) {
  if (!f) n = term.max_col;
  if (n < 10 || n > term.max_col) {
    mlwrite("%%Screen width out of range");
    return FALSE;
  }
  set_front_width(n);
  return TRUE;
}

namespace {

// Fits a screen's windows to a new terminal height: a taller terminal gives its rows to
// the bottom window, a shorter one takes rows from every window alike.
bool fit_terminal_rows(Window*& head, int rows, const Window* current) {
  int used = 0;
  for (Window* wp = head; wp != nullptr; wp = wp->next) used += wp->text_rows + 1;
  if (rows - 1 >= used) return fit_window_rows(head, rows, current);
  shrink_window_rows(head, rows, current);
  return false;
}

}  // namespace

void fit_screens(int rows, int cols) {
  for (Screen* sp = first_screen; sp != nullptr; sp = sp->next) {
    if (sp == first_screen) {
      // The first window may go: the screen's own record of it must follow.
      Window* head = wheadp;
      bool lost_current = fit_terminal_rows(head, rows, curwp);
      set_first_window(head);
      if (lost_current) make_current(head);
      term.last_row = rows - 1;
      term.row_org = term.col_org = 0;
      set_front_width(cols);
    } else {
      if (fit_terminal_rows(sp->window_head, rows, sp->cur_window)) sp->cur_window = sp->window_head;
      sp->last_row = rows - 1;
      sp->ncol = cols;
      sp->row_org = sp->col_org = 0;
    }
  }
}

int new_col_org(int f, int n) {
  if (!f) n = 0;
  if (n < 0 || n > term.max_col - term.ncol) {
    mlwrite("%%Column origin out of range");
    return FALSE;
  }
  term.col_org = n;
  sgarbf = TRUE;
  return TRUE;
}

int new_row_org(int f, int n) {
  if (!f) n = 0;
  if (n < 0 || n > term.max_row - term.last_row) {
    mlwrite("%%Row origin out of range");
    return FALSE;
  }
  term.row_org = n;
  sgarbf = TRUE;
  return TRUE;
}

int wpopup(Buffer* bp) {
  bool shown = false;
  for (Window* wp = wheadp; wp != nullptr; wp = wp->next) shown = shown || wp->buffer == bp;
  if (!shown) {
    if (popflag) return pop(bp);
    if (wheadp->next == nullptr && splitwind(FALSE, 1) != TRUE) return FALSE;
    Window* wp = wheadp != curwp ? wheadp : wheadp->next;
    detach_window(wp);
    wp->first_col = bp->first_column;  // bp has no window, so its saved column applies
    attach_window(wp, bp);
  }
  for (Window* wp = wheadp; wp != nullptr; wp = wp->next) {
    if (wp->buffer != bp) continue;
    wp->top_line = wp->point_line = bp->first();
    wp->point_offset = 0;
    for (int i = 0; i < MARK_COUNT; ++i) {
      wp->mark_line[i] = nullptr;
      wp->mark_offset[i] = 0;
    }
    wp->update_flags |= WIN_MODE | WIN_HARD;
  }
  bp->modes |= MODE_VIEW;
  upmode();
  return TRUE;
}

int getwpos() { return point_row(curwp) + 1; }

int getcwnum() {
  int num = 1;
  for (Window* wp = wheadp; wp != curwp; wp = wp->next) ++num;
  return num;
}

int gettwnum() {
  int count = 0;
  for (Window* wp = wheadp; wp != nullptr; wp = wp->next) ++count;
  return count;
}
