#include "commands/regioncmds.h"

#include "commands/motion.h"
#include "base/globals.h"
#include "display/message.h"
#include "base/chartab.h"
#include "text/edits.h"
#include "text/killring.h"
#include "text/line.h"
#include "text/region.h"
#include "text/undo.h"

namespace {

constexpr int CR = '\r';

bool in_view_mode() { return (curbp->modes & MODE_VIEW) != 0; }

// Changes the case of the region's letters in place, one REPC record for each byte
// changed, so that undo puts back exactly those.
int case_region(bool upper) {
  if (in_view_mode()) return rdonly();
  Region region;
  int status = getregion(&region);
  if (status != TRUE) return status;
  lchange(WIN_HARD);
  Line* saved_line = curwp->point_line;
  int32_t saved_offset = curwp->point_offset;
  Line* lp = region.line;
  int32_t o = region.offset;
  for (long left = region.size; left > 0 && lp != curbp->header;) {
    if (o == lp->length()) {
      lp = lp->next;
      o = 0;
      --left;
      continue;
    }
    int next = change_case_at(lp, o, upper);
    left -= next - o;
    o = next;
  }
  curwp->point_line = saved_line;
  curwp->point_offset = saved_offset;
  return TRUE;
}

void finish_line_command() {
  thisflag &= ~CF_LINEMOVE;
  lchange(WIN_EDIT);
}

// The last line of a chain cut out of a ring (its next is null).
Line* chain_end(Line* lp) {
  while (lp->next != nullptr) lp = lp->next;
  return lp;
}

// Takes the lines from `from` up to the ring's last line out of the ring.
Line* cut_to_end(Line* from) {
  Line* header = curbp->header;
  Line* last = header->prev;
  from->prev->next = header;
  header->prev = from->prev;
  last->next = nullptr;
  return from;
}

// Every window on the buffer starts at the narrowed text's first line, marks included.
void restart_windows(Line* first) {
  for_each_window([&](Window* wp) {
    if (wp->buffer != curbp) return;
    wp->top_line = wp->point_line = first;
    wp->point_offset = 0;
    for (int i = 0; i < MARK_COUNT; ++i) {
      wp->mark_line[i] = first;
      wp->mark_offset[i] = 0;
    }
    wp->update_flags |= WIN_MODE | WIN_HARD;
  });
}

// The line in which a region of `total` characters from offset 0 of lp ends.
Line* line_of_end(Line* lp, long total) {
  while (lp != curbp->header && total > lp->length()) {
    total -= lp->length() + 1;
    lp = lp->next;
  }
  return lp;
}

}  // namespace

int killregion(int f, int n) {
  if (in_view_mode()) return rdonly();
  Region region;
  int status = getregion(&region);
  if (status != TRUE) return status;
  begin_kill();
  undo_insert(UNDO_CPOS, 0, 0);
  curwp->point_line = region.line;
  curwp->point_offset = region.offset;
  curwp->update_flags |= WIN_MOVE;
  return ldelete(region.size, TRUE);
}

int copyregion(int f, int n) {
  Region region;
  int status = getregion(&region);
  if (status != TRUE) return status;
  begin_kill();
  Line* lp = region.line;
  int32_t o = region.offset;
  for (long left = region.size; left > 0 && lp != curbp->header; --left) {
    if (o == lp->length()) {
      status = kinsert(0, CR);
      lp = lp->next;
      o = 0;
    } else {
      status = kinsert(0, lp->at(o++));
    }
    if (status != TRUE) return status;
  }
  mlwrite("[region copied]");
  return TRUE;
}

int lowerregion(int f, int n) { return case_region(false); }

int upperregion(int f, int n) { return case_region(true); }

int indent_region(int f, int n) {
  if (in_view_mode()) return rdonly();
  int tabs = f ? n : 1;
  for (int count = reglines(); count > 0; --count) {
    curwp->point_offset = 0;
    Line* lp = curwp->point_line;
    bool directive = (curbp->modes & MODE_CMODE) && lp->length() > 0 && lp->at(0) == '#';
    if (!directive) linsert(tabs, '\t');
    forwline(FALSE, 1);
  }
  curwp->point_offset = 0;
  finish_line_command();
  return TRUE;
}

int undent_region(int f, int n) {
  if (in_view_mode()) return rdonly();
  int times = f ? n : 1;
  for (int count = reglines(); count > 0; --count) {
    // Once the line no longer begins with a tab, further rounds would change nothing.
    for (int k = 0; k < times; ++k) {
      curwp->point_offset = 0;
      Line* lp = curwp->point_line;
      if (lp->length() == 0 || lp->at(0) != '\t' || ldelete(1, FALSE) != TRUE) break;
    }
    forwline(FALSE, 1);
  }
  finish_line_command();
  return TRUE;
}

int narrow(int f, int n) {
  if (curbp->flags & BUF_NARROWED) {
    mlwrite("%%This buffer is already narrowed");
    return FALSE;
  }
  Region region;
  int status = getregion(&region);
  if (status != TRUE) return status;
  Line* first = region.line;
  curwp->point_line = first;
  curwp->point_offset = 0;
  curwp->update_flags |= WIN_MOVE;
  long total = region.size + region.offset;
  if (first->length() >= total) {
    mlwrite("%%Must narrow at least 1 full line");
    return FALSE;
  }
  // Found before anything is cut: the end is counted from the region's first line.
  Line* end = line_of_end(first, total);
  if (first != curbp->first()) {
    curbp->narrow_top = curbp->first();
    first->prev->next = nullptr;
    curbp->header->next = first;
    first->prev = curbp->header;
  }
  if (end != curbp->header) curbp->narrow_bottom = cut_to_end(end);
  lines_relinked(curbp);
  restart_windows(first);
  curbp->flags |= BUF_NARROWED;
  mlwrite("[Buffer is narrowed]");
  return TRUE;
}

int widen(int f, int n) {
  if (!(curbp->flags & BUF_NARROWED)) {
    mlwrite("%%This buffer is not narrowed");
    return FALSE;
  }
  Line* header = curbp->header;
  if (Line* top = curbp->narrow_top) {
    Line* last = chain_end(top);
    last->next = header->next;
    header->next->prev = last;
    header->next = top;
    top->prev = header;
    curbp->narrow_top = nullptr;
  }
  if (Line* bottom = curbp->narrow_bottom) {
    // The end of the narrowed text becomes the start of the lines put back below.
    if (curwp->point_line == header) {
      curwp->point_line = bottom;
      curwp->point_offset = 0;
    }
    for (int i = 0; i < MARK_COUNT; ++i)
      if (curwp->mark_line[i] == header) {
        curwp->mark_line[i] = bottom;
        curwp->mark_offset[i] = 0;
      }
    Line* last = chain_end(bottom);
    header->prev->next = bottom;
    bottom->prev = header->prev;
    last->next = header;
    header->prev = last;
    curbp->narrow_bottom = nullptr;
  }
  lines_relinked(curbp);
  for_each_window([](Window* wp) {
    if (wp->buffer == curbp) wp->update_flags |= WIN_MODE | WIN_HARD;
  });
  curbp->flags &= ~BUF_NARROWED;
  mlwrite("[Buffer is widened]");
  return TRUE;
}
