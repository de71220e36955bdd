#include "text/window.h"

#include <cstring>

#include "base/bounded.h"
#include "base/globals.h"
#include "platform/terminal.h"
#include "text/memory.h"

void save_position(Buffer* bp, const Window* wp) {
  bp->dot_line = wp->point_line;
  bp->dot_offset = wp->point_offset;
  std::memcpy(bp->mark_line, wp->mark_line, sizeof bp->mark_line);
  std::memcpy(bp->mark_offset, wp->mark_offset, sizeof bp->mark_offset);
  bp->first_column = wp->first_col;
}

void restore_position(Window* wp, const Buffer* bp) {
  wp->point_line = bp->dot_line;
  wp->point_offset = bp->dot_offset;
  std::memcpy(wp->mark_line, bp->mark_line, sizeof wp->mark_line);
  std::memcpy(wp->mark_offset, bp->mark_offset, sizeof wp->mark_offset);
  wp->first_col = bp->first_column;
}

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

  Screen** link = &first_screen;
  while (*link != nullptr) link = &(*link)->next;
  *link = sp;
  return sp;
}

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
