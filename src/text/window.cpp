/*
 * Copies editing positions between windows and buffers, and builds and frees screens. Position
 * copies go through one routine that works on references into both records, so each direction
 * carries the same fields. The buffer's window count decides when a position is handed back: the
 * last window to detach stores its own.
 */
#include "text/window.h"

#include <algorithm>
#include <cstring>

#include "base/bounded.h"
#include "base/globals.h"
#include "platform/terminal.h"
#include "text/memory.h"

namespace {

// The parts of a position as a window, or a buffer's saved copy, keeps them; their types
// are const on the side that is only read.
template <class L, class O>
struct PositionParts {
  L& line;
  O& offset;
  L* marks;
  O* mark_offsets;
  O& first_col;
};

// For a const window L and O deduce as const, so the result can only be a source. It refers into
// *wp and must not outlive it.
template <class W>
auto window_parts(W* wp) {
  return PositionParts{wp->point_line, wp->point_offset, wp->mark_line, wp->mark_offset, wp->first_col};
}

template <class B>
auto buffer_parts(B* bp) {
  return PositionParts{bp->dot_line, bp->dot_offset, bp->mark_line, bp->mark_offset, bp->first_column};
}

template <class To, class From>
void copy_position(const To& to, const From& from) {
  to.line = from.line;
  to.offset = from.offset;
  std::copy_n(from.marks, MARK_COUNT, to.marks);
  std::copy_n(from.mark_offsets, MARK_COUNT, to.mark_offsets);
  to.first_col = from.first_col;
}

}  // namespace

void save_position(Buffer* bp, const Window* wp) { copy_position(buffer_parts(bp), window_parts(wp)); }

void restore_position(Window* wp, const Buffer* bp) { copy_position(window_parts(wp), buffer_parts(bp)); }

void take_position(Window* wp, const Window* from) { copy_position(window_parts(wp), window_parts(from)); }

// Leaves the window's position alone; the caller sets it. A window still attached elsewhere must
// be detached first, or the old buffer's count stays too high.
void attach_window(Window* wp, Buffer* bp) {
  wp->buffer = bp;
  ++bp->window_count;
}

void detach_window(Window* wp) {
  Buffer* bp = wp->buffer;
  if (bp == nullptr) return;
  if (--bp->window_count == 0) save_position(bp, wp);  // the last view hands it back
  wp->buffer = nullptr;
}

Screen* init_screen(const char* name, Buffer* bp) {
  auto* sp = static_cast<Screen*>(room(sizeof(Screen)));
  if (sp == nullptr) return nullptr;
  std::memset(sp, 0, sizeof *sp);
  sp->name = copystr(name);
  auto* wp = static_cast<Window*>(room(sizeof(Window)));
  if (sp->name == nullptr || wp == nullptr) {
    release(wp);
    release(sp->name);
    release(sp);
    return nullptr;
  }
  sp->row_org = term.row_org;
  sp->col_org = term.col_org;
  sp->last_row = term.last_row;
  sp->ncol = term.ncol;

  std::memset(wp, 0, sizeof *wp);
  attach_window(wp, bp);
  wp->top_line = bp->header;
  wp->point_line = bp->dot_line;
  wp->point_offset = bp->dot_offset;
  wp->text_rows = term.last_row - 1;
  wp->fore_color = gfcolor;
  wp->back_color = gbcolor;
  wp->update_flags = WIN_MODE | WIN_HARD;
  sp->window_head = sp->cur_window = wp;

  // Appending keeps the head, which is the front screen, in front.
  Screen** link = &first_screen;
  while (*link != nullptr) link = &(*link)->next;
  *link = sp;
  return sp;
}

// Does not unlink sp: callers run unlist_screen first, or the list would keep a dangling pointer.
void free_screen(Screen* sp) {
  for (Window* wp = sp->window_head; wp != nullptr;) {
    Window* next = wp->next;
    if (swindow == wp) swindow = nullptr;  // save-window must not find a freed window
    detach_window(wp);
    release(wp);
    wp = next;
  }
  release(sp->name);
  release(sp);
}
