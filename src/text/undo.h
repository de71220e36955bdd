// Undo records: every text primitive leaves one on the current buffer's list.
#pragma once
#include "text/line.h"

enum UndoKind { UNDO_CMND = 1, UNDO_DELC, UNDO_INSC, UNDO_DSTR, UNDO_ISTR, UNDO_REPC, UNDO_CPOS,
                // Where the text stood at its last read or save: it goes over to the redo
                // list and back as undo and redo pass it, and is never listed or counted.
                UNDO_SAVED };

// Packed, as records lie back to back in their arenas: millions of them after a
// replacement through a large file.
struct __attribute__((packed)) UndoRecord {
  UndoRecord* next;  // next older record
  uint8_t kind;
  int32_t line;    // 1-based line number of the point when written
  int32_t offset;  // point offset when written
  int32_t count;
  // For DSTR: characters inserted in the deleted text's place right after it (a
  // replacement), kept here rather than in an ISTR record of their own. Such a record is
  // two records to every user (list, count, undo), the insertion the newer.
  int32_t inserted;
  char data[1];    // the character, or for DSTR the text with a terminating NUL
};

// The records rp stands for: 2 when it holds a replacement, 0 for the saved state's mark.
inline int records_in(const UndoRecord* rp) {
  if (rp->kind == UNDO_SAVED) return 0;
  return rp->kind == UNDO_DSTR && rp->inserted > 0 ? 2 : 1;
}

// Writes (or merges into) a record at the current window's point. For DSTR `text`
// holds `count` characters; for DELC, INSC and REPC `c` is the character; for ISTR
// `text` may give the string, which tells whether it makes a line at the buffer's end.
void undo_insert(int kind, long count, int c, const char* text = nullptr);
// The INSC record of a line break. An INSC written by undo_insert holds characters, a CR
// among them being a character of the line.
void undo_linebreak();
// Whole lines just linked into the current buffer, from `first` on and of `chars`
// characters with each line end counted, become one string to undo; when that cannot
// be recorded the buffer's older records are dropped.
void record_insertion(Line* first, int64_t chars);
void undo_zot(Buffer* bp);  // frees the undo and redo records
void undo_dump();
// Gives the heap the oldest record of bp (undo records first, then those to redo);
// false when it has none.
bool undo_forget_oldest(Buffer* bp);
// Undoes the newest record of the current buffer, recording on its redo list how to
// redo it; TRUE for CMND and CPOS, else the status of the replayed change (FALSE for an
// unknown kind or with undoflag off).
int undo_op();
int undolist();  // fills "[Undos]" with the current buffer's records

// The text of bp as it stands now is the text of its file (read or just written).
void mark_saved_state(Buffer* bp);
// bp's file is no longer the one whose text was marked (a new file name).
void forget_saved_state(Buffer* bp);
// The one place where undo and redo decide the changed flag: clear when bp's text is
// back where it stood at its last read or save, set anywhere else. A change made
// outside undo and redo sets the flag through lchange.
void update_changed_flag(Buffer* bp);

// Commands.
int undo(int f, int n);         // undo
int redo(int f, int n);         // redo
int undo_delete(int f, int n);  // delete-undos
