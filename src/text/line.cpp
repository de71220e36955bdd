// The line primitives. Every change to text passes through here, so every rule that keeps
// window points, top lines and marks valid across a change lives here once.
#include "text/line.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "base/chartab.h"
#include "base/globals.h"
#include "display/message.h"
#include "platform/terminal.h"
#include "text/charset.h"
#include "text/killring.h"
#include "text/edits.h"
#include "text/linenum.h"
#include "text/memory.h"
#include "text/undo.h"

namespace {

constexpr int CR = '\r';  // a line break inside strings, undo records and the kill ring

void lchange_widely(int flag);

// Kept inline for the primitives: nearly every change is to a buffer already changed and
// shown in one window, the current one.
inline void mark_change(int flag) {
  if (curbp->window_count == 1 && (curbp->flags & BUF_CHANGED) && curwp->buffer == curbp)
    curwp->update_flags |= flag;
  else
    lchange_widely(flag);
}

int round_to_block(int64_t n) { return static_cast<int>((n + LINE_BLOCK - 1) / LINE_BLOCK * LINE_BLOCK); }

// Line sizes are 32-bit; a request beyond that is treated like an exhausted heap.
Line* lalloc_checked(int64_t n) {
  if (n > INT32_MAX - LINE_BLOCK) {
    mlabort("%%Out of memory");
    return nullptr;
  }
  return lalloc(static_cast<int>(n));
}

// A line of n characters with room to grow. The room a released line read from a file
// left is taken when one is large enough: a replacement through the whole file then
// reuses what reading it took instead of keeping both.
Line* grown_line(int64_t n) {
  std::size_t size = 0;
  if (n <= INT32_MAX - LINE_BLOCK)
    if (auto* lp = static_cast<Line*>(room_spare(sizeof(Line) + static_cast<std::size_t>(n), &size))) {
      lp->size = static_cast<int32_t>(size - sizeof(Line));
      lp->used = static_cast<int32_t>(n);
      return lp;
    }
  Line* lp = lalloc_checked(round_to_block(n));
  if (lp != nullptr) lp->used = static_cast<int32_t>(n);
  return lp;
}

// The three ways lines enter and leave a ring; each keeps bp's known line number true.
void link_before(Buffer* bp, Line* lp, Line* at) {
  lp->next = at;
  lp->prev = at->prev;
  at->prev->next = lp;
  at->prev = lp;
  lnum_linked(bp, lp);
}

void unlink_line(Line* lp) {
  lp->prev->next = lp->next;
  lp->next->prev = lp->prev;
}

void unlink(Buffer* bp, Line* lp) {
  lnum_unlinking(bp, lp);
  report_change(bp, {.kind = Edit::unlinking, .lp = lp});
  unlink_line(lp);
}

// Puts `fresh` into the ring where `old` is; `old` is left unlinked.
void replace_in_ring(Buffer* bp, Line* old, Line* fresh) {
  fresh->next = old->next;
  fresh->prev = old->prev;
  old->prev->next = fresh;
  old->next->prev = fresh;
  lnum_replaced(bp, old, fresh);
  report_change(bp, {.kind = Edit::line_moved, .lp = old, .fresh = fresh});
}

// Calls fn(line, offset) for the point and the set marks of every window.
template <typename Fn>
void for_each_position(Fn&& fn) {
  for_each_window([&](Window* wp) {
    fn(wp, wp->point_line, wp->point_offset, true);
    for (int i = 0; i < MARK_COUNT; ++i)
      if (wp->mark_line[i] != nullptr) fn(wp, wp->mark_line[i], wp->mark_offset[i], false);
  });
}

// Positions on lp inside the deleted range [s, e) go to s, those after it move back.
void adjust_for_deletion(Line* lp, int s, int e) {
  for_each_position([&](Window*, Line*& line, int32_t& offset, bool) {
    if (line != lp || offset < s) return;
    offset = offset >= e ? offset - (e - s) : s;
  });
}

bool in_view_mode() { return (curbp->modes & MODE_VIEW) != 0; }

// At the end of the last line a join joins nothing: the implied final line end stays.
bool join_is_empty(const Line* lp) { return lp->next == curbp->header && lp->used > 0; }

int delete_forward(long n, int kflag) {
  while (n > 0) {
    Line* lp = curwp->point_line;
    int o = curwp->point_offset;
    if (lp == curbp->header) return FALSE;
    long chunk = lp->used - o;
    if (chunk > n) chunk = n;
    if (chunk == 0) {
      if (join_is_empty(lp)) return TRUE;  // nothing can follow: a no-op, no record
      mark_change(WIN_HARD);
      if (ldelnewline() != TRUE) return FALSE;
      if (kflag && kinsert(0, CR) != TRUE) return FALSE;
      --n;
      continue;
    }
    int c = static_cast<int>(chunk);
    mark_change(WIN_EDIT);
    report_change(curbp, {.kind = Edit::deleting, .lp = lp, .offset = o, .removed = c});
    undo_insert(UNDO_DSTR, c, 0, lp->text() + o);
    if (kflag)
      for (int i = 0; i < c; ++i)
        if (kinsert(0, lp->at(o + i)) != TRUE) return FALSE;
    std::memmove(lp->text() + o, lp->text() + o + c, static_cast<std::size_t>(lp->used - o - c));
    lp->used -= c;
    adjust_for_deletion(lp, o, o + c);
    n -= c;
  }
  return TRUE;
}

int delete_backward(long n, int kflag) {
  while (n < 0) {
    Line* lp = curwp->point_line;
    int o = curwp->point_offset;
    if (lp == curbp->first() && o == 0) return FALSE;
    long chunk = o < -n ? o : -n;
    if (chunk == 0) {
      Line* prev = lp->prev;
      curwp->point_line = prev;
      curwp->point_offset = prev->used;
      curwp->update_flags |= WIN_MOVE;
      if (!join_is_empty(prev)) {
        mark_change(WIN_HARD);
        if (ldelnewline() != TRUE) return FALSE;
        if (kflag && kinsert(1, CR) != TRUE) return FALSE;
      }
      ++n;
      continue;
    }
    int c = static_cast<int>(chunk);
    int s = o - c;
    mark_change(WIN_EDIT);
    report_change(curbp, {.kind = Edit::deleting, .lp = lp, .offset = s, .removed = c});
    curwp->point_offset = s;  // the record is written where the deleted text starts
    undo_insert(UNDO_DSTR, c, 0, lp->text() + s);
    curwp->point_offset = o;
    if (kflag)
      for (int i = o - 1; i >= s; --i)
        if (kinsert(1, lp->at(i)) != TRUE) return FALSE;
    std::memmove(lp->text() + s, lp->text() + o, static_cast<std::size_t>(lp->used - o));
    lp->used -= c;
    curwp->point_offset = s;
    adjust_for_deletion(lp, s, o);
    n += c;
  }
  return TRUE;
}

}  // namespace

int rdonly() {
  term.op_beep();
  mlwrite("[Key illegal in VIEW mode]");
  return FALSE;
}

Line* lalloc(int n) {
  auto* lp = static_cast<Line*>(room(sizeof(Line) + static_cast<std::size_t>(n)));
  if (lp == nullptr) {
    mlabort("%%Out of memory");
    return nullptr;
  }
  lp->size = lp->used = n;
  return lp;
}

Line* lalloc_bulk(int n) {
  auto* lp = static_cast<Line*>(room_packed(sizeof(Line) + static_cast<std::size_t>(n)));
  if (lp == nullptr) {
    mlabort("%%Out of memory");
    return nullptr;
  }
  lp->size = lp->used = n;
  return lp;
}

void lfree(Line* lp) {
  Line* next = lp->next;
  for_each_window([&](Window* wp) {
    if (wp->top_line == lp) wp->top_line = next;
  });
  for_each_position([&](Window*, Line*& line, int32_t& offset, bool) {
    if (line == lp) {
      line = next;
      offset = 0;
    }
  });
  for (Buffer* bp = bheadp; bp != nullptr; bp = bp->next) {
    if (bp->window_count != 0) continue;
    if (bp->dot_line == lp) {
      bp->dot_line = next;
      bp->dot_offset = 0;
    }
    for (int i = 0; i < MARK_COUNT; ++i)
      if (bp->mark_line[i] == lp) {
        bp->mark_line[i] = next;
        bp->mark_offset[i] = 0;
      }
  }
  lnum_unlinking_any(lp);
  report_change(nullptr, {.kind = Edit::unlinking, .lp = lp});
  unlink_line(lp);
  release(lp);
}

namespace {

// Told at the first change, not only when the save asks: the user may still prefer the
// file's new text to the edit.
void note_disk_change(Buffer* bp) {
  if (bp->file_name[0] != '\0' && bp->disk_identity.known &&
      !file_text_unchanged(&bp->disk_identity, &bp->disk_confirmed_ns, bp->file_name))
    mlwrite("[File changed on disk]");
}

// The first change of a buffer, or one shown in several windows or none.
void lchange_widely(int flag) {
  if (curbp->window_count != 1) flag = WIN_HARD;
  if (!(curbp->flags & BUF_CHANGED)) {
    curbp->flags |= BUF_CHANGED;
    flag |= WIN_MODE;
    note_disk_change(curbp);
  }
  for_each_window([&](Window* wp) {
    if (wp->buffer == curbp) wp->update_flags |= flag;
  });
}

}  // namespace

void lchange(int flag) { mark_change(flag); }

namespace {

// n bytes at the point, `pattern` bytes from bytes repeated; the point ends after them.
int insert_filled(int n, const char* bytes, int pattern) {
  if (in_view_mode()) return rdonly();
  if (n == 0) return TRUE;
  if (n < 0) return FALSE;
  undo_insert(UNDO_INSC, n, static_cast<unsigned char>(bytes[0]));
  mark_change(WIN_EDIT);

  Line* lp = curwp->point_line;
  int o = curwp->point_offset;
  if (lp == curbp->header) {
    if (o != 0) {
      mlwrite("bug: linsert");
      return FALSE;
    }
    Line* fresh = lalloc_checked(round_to_block(n));
    if (fresh == nullptr) return FALSE;
    report_change(curbp, {.kind = Edit::inserting, .lp = lp, .added = n, .added_break = true, .bytes = bytes, .pattern = pattern});
    fresh->used = n;
    fill_repeated(fresh->text(), n, bytes, pattern);
    link_before(curbp, fresh, curbp->header);
    curwp->point_line = fresh;
    curwp->point_offset = n;
    return TRUE;
  }

  // Told once the room is there: a change that fails is told to no one.
  bool grows = static_cast<int64_t>(lp->used) + n > lp->size;
  Line* target = grows ? grown_line(static_cast<int64_t>(lp->used) + n) : lp;
  if (target == nullptr) return FALSE;
  report_change(curbp, {.kind = Edit::inserting, .lp = lp, .offset = o, .added = n, .bytes = bytes, .pattern = pattern});
  if (grows) {
    std::memcpy(target->text(), lp->text(), static_cast<std::size_t>(o));
    std::memcpy(target->text() + o + n, lp->text() + o, static_cast<std::size_t>(lp->used - o));
    replace_in_ring(curbp, lp, target);
    release(lp);  // every reference is re-pointed below
  } else {
    std::memmove(lp->text() + o + n, lp->text() + o, static_cast<std::size_t>(lp->used - o));
    lp->used += n;
  }
  fill_repeated(target->text() + o, n, bytes, pattern);

  for_each_window([&](Window* wp) {
    if (wp->top_line == lp) wp->top_line = target;
  });
  for_each_position([&](Window* wp, Line*& line, int32_t& offset, bool is_point) {
    if (line != lp) return;
    line = target;
    if ((is_point && wp == curwp) || offset > o) offset += n;
  });
  return TRUE;
}

}  // namespace

int linsert(int n, int c) {
  char byte = static_cast<char>(c);
  return insert_filled(n, &byte, 1);
}

int lnewline() {
  if (in_view_mode()) return rdonly();
  undo_linebreak();
  mark_change(WIN_HARD);

  Line* lp = curwp->point_line;
  int o = curwp->point_offset;
  Line* above = lalloc(o);
  if (above == nullptr) return FALSE;
  report_change(curbp, {.kind = Edit::breaking, .lp = lp, .offset = o, .added_break = true});
  std::memcpy(above->text(), lp->text(), static_cast<std::size_t>(o));
  std::memmove(lp->text(), lp->text() + o, static_cast<std::size_t>(lp->used - o));
  lp->used -= o;
  link_before(curbp, above, lp);

  for_each_window([&](Window* wp) {
    if (wp->top_line == lp) wp->top_line = above;
  });
  for_each_position([&](Window*, Line*& line, int32_t& offset, bool) {
    if (line != lp) return;
    if (offset < o)
      line = above;
    else
      offset -= o;
  });
  return TRUE;
}

int linstr(const char* s) { return s == nullptr ? TRUE : linstr(s, static_cast<long>(std::strlen(s))); }

int linstr(const char* s, long len) {
  if (len <= 0) return TRUE;
  // Refused before the record: an ISTR for text never inserted would undo other text.
  if (in_view_mode()) return rdonly();
  undo_insert(UNDO_ISTR, len, 0, s);
  int saved = undoing;
  undoing = TRUE;
  int status = TRUE;
  // Each run between line breaks goes in with one insertion: a line grows once for it.
  for (const char* end = s + len; s < end && status == TRUE;) {
    const char* run_end = static_cast<const char*>(std::memchr(s, CR, static_cast<std::size_t>(end - s)));
    if (run_end == s) {
      status = lnewline();
      ++s;
      continue;
    }
    if (run_end == nullptr) run_end = end;
    int n = static_cast<int>(std::min<long>(run_end - s, INT32_MAX / 2));  // a line's size is 32-bit
    status = linsert_bytes(s, n);
    s += n;
  }
  if (status != TRUE) mlwrite("%%Can not insert string");
  undoing = saved;
  return status;
}

int linsert_bytes(const char* s, int n) { return n <= 0 ? TRUE : insert_filled(n, s, n); }

int linsert_char(int n, const char* bytes, int len) {
  if (len == 1 || n <= 0) return insert_filled(n, bytes, 1);
  long total = static_cast<long>(n) * len;
  if (total > INT32_MAX) {
    mlwrite("%%Out of memory");
    return FALSE;
  }
  return insert_filled(static_cast<int>(total), bytes, len);  // its undo record only counts bytes
}

void point_to_character_boundary() {
  Line* lp = curwp->point_line;
  int o = curwp->point_offset;
  int start = char_start_at(lp->text(), lp->length(), o);
  if (start != o) curwp->point_offset = next_char(lp->text(), lp->length(), start);
}

int lowrite_char(const char* bytes, int len) {
  Line* lp = curwp->point_line;
  int o = curwp->point_offset;
  if (lp != curbp->header && o < lp->used) {
    // A tab absorbs overwriting until its last column is reached.
    bool take = lp->at(o) != '\t' || tabsize == 0 || o % tabsize + 1 == tabsize;
    if (take) {
      int status = ldelete(char_bytes_forward(lp, o, 1), FALSE);
      if (status != TRUE) return status;
    }
  }
  return linsert_char(1, bytes, len);
}

int lowrite(int c) {
  char b = static_cast<char>(c);
  return lowrite_char(&b, 1);
}

int lover(const char* s) {
  if (s == nullptr || *s == '\0') return TRUE;
  if (in_view_mode()) return rdonly();
  int len = static_cast<int>(std::strlen(s));
  for (int i = 0; i < len;) {
    int next = next_char(s, len, i);
    int status = s[i] == CR ? lnewline() : lowrite_char(s + i, next - i);
    if (status != TRUE) {
      mlwrite("%%Out of memory while overwriting");
      return status;
    }
    i = next;
  }
  return TRUE;
}

int ldelete(long n, int kflag) {
  if (in_view_mode()) return rdonly();
  return n > 0 ? delete_forward(n, kflag) : delete_backward(n, kflag);
}

int ldelnewline() {
  if (in_view_mode()) return rdonly();
  Line* l1 = curwp->point_line;
  Line* l2 = l1->next;
  if (l1 == curbp->header) return TRUE;  // no line to join at the end of the buffer
  if (l2 == curbp->header) {
    if (l1->used == 0) {
      undo_insert(UNDO_DELC, 1, CR);
      report_change(curbp, {.kind = Edit::removing, .lp = l1, .removed_break = true});
      lfree(l1);  // the empty last line goes
    }
    return TRUE;
  }
  int used1 = l1->used;
  bool fits = l1->size - used1 >= l2->used;
  Line* joined = fits ? l1 : lalloc_checked(static_cast<int64_t>(used1) + l2->used);
  if (joined == nullptr) return FALSE;
  undo_insert(UNDO_DELC, 1, CR);
  report_change(curbp, {.kind = Edit::joining, .lp = l1, .offset = used1, .removed_break = true});

  if (fits) {
    std::memcpy(l1->text() + used1, l2->text(), static_cast<std::size_t>(l2->used));
    for_each_window([&](Window* wp) {
      if (wp->top_line == l2) wp->top_line = l1;
    });
    for_each_position([&](Window*, Line*& line, int32_t& offset, bool) {
      if (line == l2) {
        line = l1;
        offset += used1;
      }
    });
    l1->used += l2->used;
    unlink(curbp, l2);
    release(l2);
    return TRUE;
  }

  std::memcpy(joined->text(), l1->text(), static_cast<std::size_t>(used1));
  std::memcpy(joined->text() + used1, l2->text(), static_cast<std::size_t>(l2->used));
  unlink(curbp, l2);
  replace_in_ring(curbp, l1, joined);
  for_each_window([&](Window* wp) {
    if (wp->top_line == l1 || wp->top_line == l2) wp->top_line = joined;
  });
  for_each_position([&](Window*, Line*& line, int32_t& offset, bool) {
    if (line == l1) {
      line = joined;
    } else if (line == l2) {
      line = joined;
      offset += used1;
    }
  });
  release(l1);
  release(l2);
  return TRUE;
}

int change_case_at(Line* lp, int offset, bool upper) {
  int end = next_char(lp->text(), lp->length(), offset);
  if (utf8_text() && end - offset > 1) end = offset + utf8_decode(lp->text() + offset, end - offset).len;
  char changed[MAX_SEQUENCE];
  int len = end - offset;
  std::memcpy(changed, lp->text() + offset, static_cast<std::size_t>(len));
  if (!change_case_text(changed, len, upper)) return end;
  curwp->point_line = lp;  // each record is written where its byte is
  for (int i = 0; i < len; ++i) {
    if (changed[i] == lp->text()[offset + i]) continue;
    curwp->point_offset = offset + i;
    undo_insert(UNDO_REPC, 1, lp->at(offset + i));
    report_change(curbp, {.kind = Edit::overwriting, .lp = lp, .offset = offset + i, .removed = 1, .added = 1, .bytes = changed + i, .pattern = 1});
    lp->put(offset + i, static_cast<unsigned char>(changed[i]));
  }
  return end;
}

char* getctext(char* dest) {
  Line* lp = curwp->point_line;
  int len = lp->used < NSTRING - 1 ? lp->used : NSTRING - 1;
  std::memcpy(dest, lp->text(), static_cast<std::size_t>(len));
  dest[len] = '\0';
  return dest;
}

int addline(Buffer* bp, const char* s, int len) {
  Line* lp = lalloc(len);
  if (lp == nullptr) return FALSE;
  report_change(bp, {.kind = Edit::appending, .lp = bp->header, .added = len, .added_break = true, .bytes = s, .pattern = len});
  std::memcpy(lp->text(), s, static_cast<std::size_t>(len));
  link_before(bp, lp, bp->header);
  if (bp->dot_line == bp->header) bp->dot_line = lp;
  return TRUE;
}

int addline(Buffer* bp, const char* s) { return addline(bp, s, static_cast<int>(std::strlen(s))); }

long char_bytes_forward(const Line* lp, int offset, long n) {
  if (!utf8_text()) return n;
  long bytes = 0;
  for (; n > 0; --n) {
    if (offset == lp->length()) {
      if (lp == curbp->header) break;
      lp = lp->next;
      offset = 0;
      ++bytes;
    } else {
      int next = next_char(lp->text(), lp->length(), offset);
      bytes += next - offset;
      offset = next;
    }
  }
  return bytes + n;
}

// Display column of offset pos in lp; with indent_only the sum stops at the first
// character that is not a space or a tab.
int column_of(const Line* lp, int pos, bool indent_only) {
  if (pos > lp->length()) pos = lp->length();
  if (indent_only) {
    int end = 0;
    while (end < pos && (lp->at(end) == ' ' || lp->at(end) == '\t')) ++end;
    pos = end;
  }
  return text_column(lp->text(), lp->length(), pos, tabsize, disphigh);
}
