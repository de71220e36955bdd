#include "text/undo.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "base/globals.h"
#include "base/keycode.h"
#include "display/message.h"
#include "text/buffer.h"
#include "text/linenum.h"
#include "text/memory.h"
#include "text/edits.h"
#include "text/window.h"

namespace {

constexpr int CR = '\r';  // a line break in undo records

// An insertion at the end of the buffer makes a line, and so puts in a line end as well:
// counting it lets the undo take that line away again. A string makes a line there when
// it holds anything but line breaks.
long with_new_line(int kind, long count, bool line_break, const char* text) {
  if (curwp->point_line != curbp->header) return count;
  if (kind == UNDO_INSC && !line_break) return count + 1;
  if (kind == UNDO_ISTR && text != nullptr && std::strspn(text, "\r") < std::strlen(text)) return count + 1;
  return count;
}

// Where the next insertion must happen to continue the newest INSC record: insertions
// elsewhere (indent-region puts tabs on several lines in one command) need records of
// their own, or undo would delete the wrong characters.
struct Continuation {
  Buffer* buffer = nullptr;
  UndoRecord** list = nullptr;  // the undo or the redo list
  int32_t line = 0;
  int32_t offset = 0;
};
Continuation next_insertion;

// Which list the records written now go on: while undo replays a record, the changes it
// makes are recorded as the way to redo it, and while redo replays one, as the way to
// undo it again.
enum class Replay { NONE, UNDO, REDO };
Replay replaying = Replay::NONE;

struct Stack {
  UndoRecord*& newest;
  int32_t& count;
};
Stack undo_stack(Buffer* bp) { return {bp->undo_list, bp->undo_count}; }
Stack redo_stack(Buffer* bp) { return {bp->redo_list, bp->redo_count}; }
Stack recording_stack() { return replaying == Replay::UNDO ? redo_stack(curbp) : undo_stack(curbp); }

void expect_next_insertion(const Stack& stack, int32_t line, int32_t offset, long count, bool line_break) {
  next_insertion.buffer = curbp;
  next_insertion.list = &stack.newest;
  next_insertion.line = line_break ? line + 1 : line;
  next_insertion.offset = line_break ? 0 : offset + static_cast<int32_t>(count);
}

bool continues_insertion(const Stack& stack, int32_t line, int32_t offset) {
  return next_insertion.buffer == curbp && next_insertion.list == &stack.newest && next_insertion.line == line &&
         next_insertion.offset == offset;
}

bool changes_text(int kind) { return kind != UNDO_CMND && kind != UNDO_CPOS && kind != UNDO_SAVED; }

void free_records(Buffer* bp, UndoRecord* rp) {
  while (rp != nullptr) {
    UndoRecord* next = rp->next;
    if (rp == bp->saved_mark) bp->saved_mark = nullptr;
    undo_release(rp);
    rp = next;
  }
}

void drop_redos(Buffer* bp) {
  free_records(bp, bp->redo_list);
  bp->redo_list = nullptr;
  bp->redo_count = 0;
}

// Whether nothing but point motion lies between the head of a list and the saved mark.
bool mark_on_top(const Buffer* bp, const UndoRecord* rp) {
  for (; rp != nullptr && !changes_text(rp->kind); rp = rp->next)
    if (rp == bp->saved_mark) return true;
  return false;
}

// A new change drops what can be redone; when the text stands at the saved state, its
// mark moves to the undo list first, so that undoing the change finds the saved text again.
void drop_redos_for_change(Buffer* bp) {
  UndoRecord* mark = mark_on_top(bp, bp->redo_list) ? bp->saved_mark : nullptr;
  if (mark != nullptr) {
    UndoRecord* above = nullptr;
    for (UndoRecord* rp = bp->redo_list; rp != mark; rp = rp->next) above = rp;
    (above != nullptr ? above->next : bp->redo_list) = mark->next;
    mark->next = bp->undo_list;
    bp->undo_list = mark;
  }
  drop_redos(bp);
}

// Frees the last record of a list; false when it is empty.
bool forget_oldest_of(Buffer* bp, Stack stack) {
  UndoRecord* newer = nullptr;
  UndoRecord* oldest = stack.newest;
  if (oldest == nullptr) return false;
  for (; oldest->next != nullptr; oldest = oldest->next) newer = oldest;
  (newer != nullptr ? newer->next : stack.newest) = nullptr;
  stack.count -= records_in(oldest);
  if (oldest == bp->saved_mark) bp->saved_mark = nullptr;
  undo_release(oldest);
  return true;
}

// Whether the list holds a record that changes text; the records above the first one
// only move the point.
bool holds_change(const UndoRecord* rp) {
  for (; rp != nullptr; rp = rp->next)
    if (changes_text(rp->kind)) return true;
  return false;
}

int insert_breaks(long n) {
  for (; n > 0; --n) {
    int status = lnewline();
    if (status != TRUE) return status;
  }
  return TRUE;
}

// Lines may have come and gone since the record was written (narrowing, widening, file
// insertion): its place is brought inside the text as it is now.
void go_to_record(const UndoRecord* rp) {
  Line* lp = line_at(curbp, rp->line < 1 ? 1 : rp->line);
  int32_t offset = rp->offset;
  if (offset > lp->length()) offset = lp->length();
  if (offset < 0) offset = 0;
  curwp->point_line = lp;
  curwp->point_offset = offset;
  curwp->update_flags |= WIN_MOVE;
}

int replay(const UndoRecord* rp) {
  int c = static_cast<unsigned char>(rp->data[0]);
  switch (rp->kind) {
    case UNDO_CMND:
    case UNDO_CPOS:
      return TRUE;
    case UNDO_DELC:
      return c == CR ? insert_breaks(rp->count) : linsert(rp->count, c);
    case UNDO_INSC:
    case UNDO_ISTR:
      return ldelete(rp->count, FALSE);
    case UNDO_DSTR:
      // The piece of one line: a CR in it is a character, not a line break.
      return linsert_bytes(rp->data, rp->count);
    case UNDO_REPC: {
      if (curwp->point_offset < curwp->point_line->length()) {
        int status = ldelete(1, FALSE);
        if (status != TRUE) return status;
      }
      return linsert(rp->count, c);
    }
    default:
      return FALSE;
  }
}

const char* kind_word(int kind) {
  static const char* const words[] = {"CMND", "DELC", "INSC", "DSTR", "ISTR", "REPC", "CPOS"};
  return kind >= UNDO_CMND && kind <= UNDO_CPOS ? words[kind - UNDO_CMND] : "????";
}

// One line of the undo list; returns its length.
int format_record(char* out, std::size_t size, long number, const UndoRecord* rp) {
  int len = std::snprintf(out, size, "%7ld %7d/%-6d %-3d %s  ", number, rp->line, rp->offset, rp->count,
                          kind_word(rp->kind));
  if (len < 0 || static_cast<std::size_t>(len) >= size) return 0;
  std::size_t used = static_cast<std::size_t>(len);
  if (rp->kind == UNDO_DELC || rp->kind == UNDO_INSC || rp->kind == UNDO_REPC) {
    char key[NKEYTEXT];
    cmdstr(ctoec(static_cast<unsigned char>(rp->data[0])), key);
    for (const char* k = key; *k != '\0' && used + 1 < size; ++k) out[used++] = *k;
  } else if (rp->kind == UNDO_DSTR) {
    constexpr int shown = 19;
    int take = rp->count < shown ? rp->count : shown;
    out[used++] = '"';
    std::memcpy(out + used, rp->data, static_cast<std::size_t>(take));  // NUL bytes too
    used += static_cast<std::size_t>(take);
    if (rp->count >= shown) out[used++] = '+';
    out[used++] = '"';
  }
  return static_cast<int>(used);
}

// The insertion a replacement's record holds, as a record of its own.
UndoRecord insertion_in(const UndoRecord* rp) {
  UndoRecord insertion = *rp;
  insertion.kind = UNDO_ISTR;
  insertion.count = rp->inserted;
  return insertion;
}

// An insertion where the newest record's deletion happened joins that record: a
// replacement through a file leaves a million of them.
bool takes_insertion(const UndoRecord* newest, int32_t line) {
  return newest != nullptr && newest->kind == UNDO_DSTR && newest->inserted == 0 &&
         newest->offset == curwp->point_offset && newest->line == line;
}

// In front of an insertion, at its very start: the two are one run from there. An undo
// puts a deleted region back so, piece after piece in front of the last.
bool starts_at(const UndoRecord* insertion, int32_t line, int32_t offset) {
  return insertion->line == line && insertion->offset == offset;
}

void join_in_front(UndoRecord* insertion, long count, int c) {
  insertion->count += static_cast<int32_t>(count);
  insertion->data[0] = static_cast<char>(c);
  next_insertion.buffer = nullptr;  // where the run ends has moved
}

// Writes (or merges into) a record; line_break tells an INSC of a line break from one of
// characters. A boundary may be kept apart from the one on top.
void record(int kind, long count, int c, const char* text, bool line_break, bool own_boundary = false) {
  if (!undoflag || undoing) return;
  // A new change makes another future than the one undo left behind.
  if (curbp->redo_list != nullptr && replaying == Replay::NONE && changes_text(kind)) drop_redos_for_change(curbp);
  Stack stack = recording_stack();
  long inserted = count;
  count = with_new_line(kind, count, line_break, text);
  UndoRecord* newest = stack.newest;
  if (kind == UNDO_CMND && !own_boundary && newest != nullptr && newest->kind == UNDO_CMND)
    return;  // a command that changed nothing leaves no empty group
  int32_t line = line_number(curbp, curwp->point_line);
  if (kind == UNDO_ISTR && takes_insertion(newest, line)) {
    newest->inserted = static_cast<int32_t>(count);
    ++stack.count;
    return;
  }
  if (newest != nullptr && newest->kind == kind) {
    if (kind == UNDO_INSC) {
      if (continues_insertion(stack, line, curwp->point_offset)) {
        newest->count += static_cast<int32_t>(count);
        expect_next_insertion(stack, line, curwp->point_offset, inserted, line_break);
        return;
      }
      if (starts_at(newest, line, curwp->point_offset)) {
        join_in_front(newest, count, c);
        return;
      }
    }
  }
  // The deleted text is kept whole, NUL bytes included: count says how long it is.
  std::size_t textlen = kind == UNDO_DSTR ? static_cast<std::size_t>(count) : 0;
  auto* rp = static_cast<UndoRecord*>(undo_room(offsetof(UndoRecord, data) + textlen + 1));
  if (rp == nullptr) {
    // The change goes ahead without a record: what is left to redo no longer fits the
    // text, and the saved state can no longer be told by position.
    if (changes_text(kind)) {
      drop_redos(curbp);
      curbp->saved_mark = nullptr;
    }
    return;
  }
  rp->kind = kind;
  rp->line = line;
  rp->offset = curwp->point_offset;
  rp->count = static_cast<int32_t>(count);
  rp->inserted = 0;
  if (kind == UNDO_DSTR) {
    if (textlen > 0) std::memcpy(rp->data, text, textlen);
    rp->data[textlen] = '\0';
  } else {
    rp->data[0] = static_cast<char>(c);
  }
  rp->next = stack.newest;
  stack.newest = rp;
  ++stack.count;
  if (kind == UNDO_INSC) expect_next_insertion(stack, rp->line, rp->offset, inserted, line_break);
}

}  // namespace

void undo_insert(int kind, long count, int c, const char* text) { record(kind, count, c, text, false); }

void undo_linebreak() { record(UNDO_INSC, 1, CR, nullptr, true); }

// Without the record, older records would be replayed on lines that have moved down.
void record_insertion(Line* first, int64_t chars) {
  if (chars == 0) return;
  report_change(curbp, {.kind = Edit::lines_added, .lp = first, .chars = chars});
  int before = curbp->undo_count;
  if (chars <= INT32_MAX) {
    Line* saved = curwp->point_line;
    int32_t offset = curwp->point_offset;
    curwp->point_line = first;
    curwp->point_offset = 0;
    undo_insert(UNDO_ISTR, static_cast<long>(chars), 0);
    curwp->point_line = saved;
    curwp->point_offset = offset;
  }
  if (undoflag && !undoing && curbp->undo_count == before) undo_zot(curbp);
}

void undo_zot(Buffer* bp) {
  free_records(bp, bp->undo_list);
  bp->undo_list = nullptr;
  bp->undo_count = 0;
  drop_redos(bp);
}

void undo_dump() {
  for (Buffer* bp = bheadp; bp != nullptr; bp = bp->next) undo_zot(bp);
}

bool undo_forget_oldest(Buffer* bp) {
  return forget_oldest_of(bp, undo_stack(bp)) || forget_oldest_of(bp, redo_stack(bp));
}

namespace {

// The record to redo that undoing rp, at the point, joins in front: the common case of an
// undo, which puts back deleted text piece after piece. The primitive would write just
// that join; it is made here without it. Null when the replay makes another record (a
// new line at the end counts one more character, several line breaks are several
// insertions, nothing inserted leaves none).
UndoRecord* redo_joined_by(const UndoRecord* rp) {
  UndoRecord* newest = curbp->redo_list;
  if (!undoflag || undoing || newest == nullptr || newest->kind != UNDO_INSC) return nullptr;
  if (curwp->point_line == curbp->header || rp->count <= 0) return nullptr;
  bool one_insertion = (rp->kind == UNDO_DSTR && rp->inserted == 0) ||
                       (rp->kind == UNDO_DELC && (rp->data[0] != CR || rp->count == 1));
  if (!one_insertion) return nullptr;
  return starts_at(newest, line_number(curbp, curwp->point_line), curwp->point_offset) ? newest : nullptr;
}

// Replays a record (or the insertion half of a replacement, on a copy) with what it
// changes recorded the other way.
int replay_as(Replay direction, const UndoRecord* rp) {
  replaying = direction;
  go_to_record(rp);
  UndoRecord* joined = direction == Replay::UNDO ? redo_joined_by(rp) : nullptr;
  if (joined != nullptr) {
    // Joined before the change, as the primitive would have: an allocation in it may give
    // records back to the heap. A change that fails drops what is left to redo.
    join_in_front(joined, rp->count, static_cast<unsigned char>(rp->data[0]));
    undoing = TRUE;
  }
  int status = replay(rp);
  if (joined != nullptr) undoing = FALSE;
  replaying = Replay::NONE;
  return status;
}

// The saved state's mark passes to the other list; an older mark is only dropped.
void pass_mark(Buffer* bp, UndoRecord* rp, Stack to) {
  if (rp != bp->saved_mark) {
    undo_release(rp);
    return;
  }
  rp->next = to.newest;
  to.newest = rp;
}

// Takes the newest record off one list and replays it, recording on the other.
int step(Replay direction) {
  Stack from = direction == Replay::UNDO ? undo_stack(curbp) : redo_stack(curbp);
  Stack to = direction == Replay::UNDO ? redo_stack(curbp) : undo_stack(curbp);
  UndoRecord* rp = from.newest;
  if (rp == nullptr) return TRUE;
  next_insertion.buffer = nullptr;  // the record it would continue may be this one
  int status = TRUE;
  if (records_in(rp) == 2) {
    // The replay works on a copy: an allocation in it may give the record back to the heap.
    UndoRecord insertion = insertion_in(rp);
    rp->inserted = 0;
    --from.count;
    status = replay_as(direction, &insertion);
  } else {
    // Off the list before the replay: an allocation in it may give old records back to
    // the heap, and this one must not be among them.
    from.newest = rp->next;
    from.count -= records_in(rp);
    if (rp->kind == UNDO_SAVED) {
      pass_mark(curbp, rp, to);
      return TRUE;
    }
    // The boundary that closes a group to redo leaves the point at the change.
    if (direction == Replay::UNDO || rp->kind != UNDO_CMND) status = replay_as(direction, rp);
    undo_release(rp);
  }
  // A change that failed may have left a record of itself to redo.
  if (status != TRUE && direction == Replay::UNDO) drop_redos(curbp);
  return status;
}

// A group boundary on the list the replays record on. Every group undone has one of its
// own to redo, even a group that only moved the point: each redo then answers one undo.
void open_group(Replay direction) {
  replaying = direction;
  record(UNDO_CMND, 0, 0, nullptr, false, direction == Replay::UNDO);
  replaying = Replay::NONE;
}

// One command's changes: the records down to the next command boundary. A group to redo
// ends with its boundary, which goes with it.
int undo_group() {
  open_group(Replay::UNDO);
  int status = step(Replay::UNDO);
  while (status == TRUE && curbp->undo_list != nullptr && curbp->undo_list->kind != UNDO_CMND)
    status = step(Replay::UNDO);
  return status;
}

int redo_group() {
  open_group(Replay::NONE);
  int status = TRUE;
  while (status == TRUE && curbp->redo_list != nullptr && curbp->redo_list->kind != UNDO_CMND)
    status = step(Replay::REDO);
  if (status == TRUE && curbp->redo_list != nullptr) step(Replay::REDO);
  return status;
}

// Both commands: n groups, then the changed flag from where the text now stands.
int replay_groups(int f, int n, UndoRecord* const& list, int (*group)(), const char* nothing) {
  if (!f) n = 1;
  if (n <= 0) return FALSE;
  if (!undoflag || !holds_change(list)) {
    mlwrite("%s", nothing);
    return TRUE;
  }
  int status = TRUE;
  while (status == TRUE && n-- > 0 && holds_change(list)) status = group();
  // VIEW mode refused every change: the text, and so its flag, is as it was, though the
  // refused record may have taken the saved mark with it.
  if (!(curbp->modes & MODE_VIEW)) update_changed_flag(curbp);
  return status;
}

}  // namespace

int undo_op() {
  if (!undoflag) return FALSE;
  return step(Replay::UNDO);
}

void mark_saved_state(Buffer* bp) {
  bp->saved_mark = nullptr;
  if (!undoflag) return;
  // Under the boundary of the command that saves, so that the next undo takes the mark
  // over together with the changes below it, as one step.
  UndoRecord* above = bp->undo_list != nullptr && bp->undo_list->kind == UNDO_CMND ? bp->undo_list : nullptr;
  UndoRecord* rp = above != nullptr ? above->next : bp->undo_list;
  if (rp == nullptr || rp->kind != UNDO_SAVED) {
    UndoRecord* below = rp;
    rp = static_cast<UndoRecord*>(undo_room(sizeof(UndoRecord)));
    if (rp == nullptr) return;  // the flag then stays set once the text has moved
    std::memset(rp, 0, sizeof(UndoRecord));
    rp->kind = UNDO_SAVED;
    rp->next = below;
    (above != nullptr ? above->next : bp->undo_list) = rp;
  }
  bp->saved_mark = rp;
}

void forget_saved_state(Buffer* bp) { bp->saved_mark = nullptr; }

void update_changed_flag(Buffer* bp) {
  bool saved = mark_on_top(bp, bp->undo_list) || mark_on_top(bp, bp->redo_list);
  if (saved == !(bp->flags & BUF_CHANGED)) return;
  if (saved)
    mark_unchanged(bp);  // the journal of changes goes with them
  else
    bp->flags |= BUF_CHANGED;
  for_each_window([&](Window* wp) {
    if (wp->buffer == bp) wp->update_flags |= WIN_MODE;
  });
}

int undo(int f, int n) { return replay_groups(f, n, curbp->undo_list, undo_group, "[Nothing to undo]"); }

int redo(int f, int n) { return replay_groups(f, n, curbp->redo_list, redo_group, "[Nothing to redo]"); }

int undo_delete(int f, int n) {
  undo_zot(curbp);
  return TRUE;
}

namespace {

// The records of one list, newest first, numbered down from count; FALSE when a line
// cannot be added.
bool list_records(const UndoRecord* rp, long number) {
  for (; rp != nullptr; rp = rp->next) {
    if (rp->kind == UNDO_SAVED) continue;
    char line[128];
    if (records_in(rp) == 2) {
      UndoRecord insertion = insertion_in(rp);
      if (addline(ulistp, line, format_record(line, sizeof line, number--, &insertion)) != TRUE) return false;
    }
    if (addline(ulistp, line, format_record(line, sizeof line, number--, rp)) != TRUE) return false;
  }
  return true;
}

}  // namespace

int undolist() {
  int status = fresh_list(&ulistp, "[Undos]");
  if (status != TRUE) return status;
  if (addline(ulistp, "           Line/Pos  REP   Type  Data") != TRUE ||
      addline(ulistp, "           --------  ---   ----  ----") != TRUE)
    return FALSE;
  // The list is read from the buffer that was current, which may be "[Undos]" itself.
  if (!list_records(curbp->undo_list, curbp->undo_count)) return FALSE;
  if (curbp->redo_list == nullptr) return TRUE;
  // What undo took back, under a heading of its own: the next to redo first.
  if (addline(ulistp, "") != TRUE || addline(ulistp, "           To redo") != TRUE) return FALSE;
  return list_records(curbp->redo_list, curbp->redo_count) ? TRUE : FALSE;
}
