#include "text/undo.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "base/globals.h"
#include "base/keycode.h"
#include "text/buffer.h"
#include "text/linenum.h"
#include "text/memory.h"
#include "text/textlog.h"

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
  int32_t line = 0;
  int32_t offset = 0;
};
Continuation next_insertion;

void expect_next_insertion(int32_t line, int32_t offset, long count, bool line_break) {
  next_insertion.buffer = curbp;
  next_insertion.line = line_break ? line + 1 : line;
  next_insertion.offset = line_break ? 0 : offset + static_cast<int32_t>(count);
}

bool continues_insertion(int32_t line, int32_t offset) {
  return next_insertion.buffer == curbp && next_insertion.line == line && next_insertion.offset == offset;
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
bool takes_insertion(const UndoRecord* newest) {
  return newest != nullptr && newest->kind == UNDO_DSTR && newest->inserted == 0 &&
         newest->offset == curwp->point_offset && newest->line == line_number(curbp, curwp->point_line);
}

// Writes (or merges into) a record; line_break tells an INSC of a line break from one of
// characters.
void record(int kind, long count, int c, const char* text, bool line_break) {
  if (!undoflag || undoing) return;
  long inserted = count;
  count = with_new_line(kind, count, line_break, text);
  UndoRecord* newest = curbp->undo_list;
  if (kind == UNDO_ISTR && takes_insertion(newest)) {
    newest->inserted = static_cast<int32_t>(count);
    ++curbp->undo_count;
    return;
  }
  if (newest != nullptr && newest->kind == kind) {
    if (kind == UNDO_CMND) return;  // a command that changed nothing leaves no empty group
    if (kind == UNDO_INSC) {
      int32_t line = line_number(curbp, curwp->point_line);
      if (continues_insertion(line, curwp->point_offset)) {
        newest->count += static_cast<int32_t>(count);
        expect_next_insertion(line, curwp->point_offset, inserted, line_break);
        return;
      }
    }
  }
  // The deleted text is kept whole, NUL bytes included: count says how long it is.
  std::size_t textlen = kind == UNDO_DSTR ? static_cast<std::size_t>(count) : 0;
  auto* rp = static_cast<UndoRecord*>(undo_room(offsetof(UndoRecord, data) + textlen + 1));
  if (rp == nullptr) return;  // the change goes ahead without a record
  rp->kind = kind;
  rp->line = line_number(curbp, curwp->point_line);
  rp->offset = curwp->point_offset;
  rp->count = static_cast<int32_t>(count);
  rp->inserted = 0;
  if (kind == UNDO_DSTR) {
    if (textlen > 0) std::memcpy(rp->data, text, textlen);
    rp->data[textlen] = '\0';
  } else {
    rp->data[0] = static_cast<char>(c);
  }
  rp->next = curbp->undo_list;
  curbp->undo_list = rp;
  ++curbp->undo_count;
  if (kind == UNDO_INSC) expect_next_insertion(rp->line, rp->offset, inserted, line_break);
}

}  // namespace

void undo_insert(int kind, long count, int c, const char* text) { record(kind, count, c, text, false); }

void undo_linebreak() { record(UNDO_INSC, 1, CR, nullptr, true); }

// Without the record, older records would be replayed on lines that have moved down.
void record_insertion(Line* first, int64_t chars) {
  if (chars == 0) return;
  tell(text_log.lines_added, first, chars);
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
  for (UndoRecord* rp = bp->undo_list; rp != nullptr;) {
    UndoRecord* next = rp->next;
    release(rp);
    rp = next;
  }
  bp->undo_list = nullptr;
  bp->undo_count = 0;
}

void undo_dump() {
  for (Buffer* bp = bheadp; bp != nullptr; bp = bp->next) undo_zot(bp);
}

namespace {

// The insertion half of a replacement's record, which stays on the list as the deletion.
// The replay works on a copy: an allocation in it may give the record back to the heap.
int undo_insertion_of(UndoRecord* rp) {
  UndoRecord insertion = insertion_in(rp);
  rp->inserted = 0;
  --curbp->undo_count;
  undoing = TRUE;
  go_to_record(&insertion);
  int status = replay(&insertion);
  undoing = FALSE;
  return status;
}

}  // namespace

int undo_op() {
  if (!undoflag) return FALSE;
  UndoRecord* rp = curbp->undo_list;
  if (rp == nullptr) return TRUE;
  if (records_in(rp) == 2) return undo_insertion_of(rp);
  // Off the list before the replay: an allocation in it may give old records back to the
  // heap, and this one must not be among them.
  curbp->undo_list = rp->next;
  --curbp->undo_count;
  undoing = TRUE;
  go_to_record(rp);
  int status = replay(rp);
  undoing = FALSE;
  release(rp);
  return status;
}

int undo(int f, int n) {
  if (!f) n = 1;
  if (n <= 0) return FALSE;
  if (curbp->undo_list == nullptr) return TRUE;
  for (;;) {
    int status = undo_op();
    while (status == TRUE && curbp->undo_list != nullptr && curbp->undo_list->kind != UNDO_CMND)
      status = undo_op();
    if (status != TRUE || --n == 0 || curbp->undo_list == nullptr) return status;
  }
}

int undo_delete(int f, int n) {
  undo_zot(curbp);
  return TRUE;
}

int undolist() {
  int status = fresh_list(&ulistp, "[Undos]");
  if (status != TRUE) return status;
  if (addline(ulistp, "           Line/Pos  REP   Type  Data") != TRUE ||
      addline(ulistp, "           --------  ---   ----  ----") != TRUE)
    return FALSE;
  // The list is read from the buffer that was current, which may be "[Undos]" itself.
  long number = curbp->undo_count;
  for (const UndoRecord* rp = curbp->undo_list; rp != nullptr; rp = rp->next, --number) {
    char line[128];
    if (records_in(rp) == 2) {
      UndoRecord insertion = insertion_in(rp);
      if (addline(ulistp, line, format_record(line, sizeof line, number--, &insertion)) != TRUE) return FALSE;
    }
    if (addline(ulistp, line, format_record(line, sizeof line, number, rp)) != TRUE) return FALSE;
  }
  return TRUE;
}
