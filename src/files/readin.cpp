// Reading a file into the current buffer, or into it at the point.
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "base/bounded.h"
#include "base/globals.h"
#include "base/upcalls.h"
#include "commands/buffercmds.h"
#include "commands/motion.h"
#include "display/message.h"
#include "files/crypt.h"
#include "files/filecmds.h"
#include "files/fileio.h"
#include "files/journal.h"
#include "platform/terminal.h"
#include "text/buffer.h"
#include "text/edits.h"
#include "text/linenum.h"
#include "text/memory.h"
#include "text/undo.h"

namespace {

// Links the lines of the open file one after another behind `after`; the status that
// ended the reading. *last is the last line linked (`after` when none was).
int read_lines(Line* after, Line** last, long* count, int64_t* chars, LineEnds& ends) {
  FileIdentity opened = ffidentity();  // its size, from the stat taken when it was opened
  expect_packed_lines(opened.known && opened.size > 0 ? static_cast<std::size_t>(opened.size) : 0);
  int status;
  int nbytes;
  while ((status = ffgetline(&nbytes)) == FIO_OK) {
    const char* text = fline();
    ends.note(text, nbytes, fline_ended());
    Line* lp = lalloc_bulk(nbytes);
    if (lp == nullptr) {
      status = FIO_NOMEM;
      break;
    }
    std::memcpy(lp->text(), text, static_cast<std::size_t>(nbytes));
    lp->prev = after;
    lp->next = after->next;
    after->next->prev = lp;
    after->next = lp;
    after = lp;
    ++*count;
    *chars += nbytes + 1;
  }
  expect_packed_lines(0);
  *last = after;
  return status;
}

// "[Read 3 lines]", "[I/O ERROR, Read 0 line]", "[OUT OF MEMORY, Inserted 812 lines]".
void summary(int status, const char* verb, long count) {
  mlwrite("[%s%s%s %D line%s]", status == FIO_ERROR ? "I/O ERROR, " : "",
          status == FIO_NOMEM ? "OUT OF MEMORY, " : "", verb, count, count > 1 ? "s" : "");
}

// The lines of a CR LF file lose the CR of their line end, so that their text is what it
// would be under LF; the last line keeps its bytes when no line end followed it. The
// number of CRs dropped.
long drop_carriage_returns(Line* first, Line* last, const LineEnds& ends) {
  if (!ends.is_crlf()) return 0;
  Line* stop = ends.final_end ? last->next : last;
  long dropped = 0;
  for (Line* lp = first; lp != stop; lp = lp->next, ++dropped) --lp->used;
  return dropped;
}

void remember_line_ends(Buffer* bp, const LineEnds& ends) {
  copy_field(bp->line_end, ends.is_crlf() ? "\r\n" : "\n");
  bp->final_line_end = ends.final_end;
}

bool incomplete(int status) { return status == FIO_ERROR || status == FIO_NOMEM; }

// Every window of this screen that shows the buffer starts again at its top.
void reset_windows() {
  for (Window* wp = wheadp; wp != nullptr; wp = wp->next) {
    if (wp->buffer != curbp) continue;
    wp->top_line = wp->point_line = curbp->first();
    wp->point_offset = 0;
    for (int i = 0; i < MARK_COUNT; ++i) wp->mark_line[i] = nullptr;
    wp->update_flags |= WIN_MODE | WIN_HARD;
  }
}

}  // namespace

int readin(const char* fname, int lockfl) {
  if (directory_refused(fname)) return FALSE;
  int status = bclear(curbp);
  if (status != TRUE) return status;
  // New text: neither changed nor incomplete any more, and from no file yet.
  curbp->flags &= ~(BUF_INVISIBLE | BUF_CHANGED | BUF_TRUNCATED);
  curbp->disk_identity = FileIdentity{};
  mark_saved_state(curbp);
  if (fname != curbp->file_name) copy_field(curbp->file_name, fname);
  upcalls.run_hook(HOOK_READ);
  status = resetkey();
  if (status != TRUE) {
    // Without its key nothing of the file was read: saving the buffer over it asks first.
    if (fexist(curbp->file_name)) curbp->flags |= BUF_TRUNCATED;
    return status;
  }

  remember_line_ends(curbp, LineEnds{});  // a new file is written in the usual form
  term.op_keypad_off();
  // The moment of the read, taken before the open: a change in the tick of the file's time
  // is then never thought too old to have been missed.
  curbp->disk_confirmed_ns = clock_now_ns();
  status = ffropen(curbp->file_name);
  if (status == FIO_NOFILE) {
    mlwrite("[New file]");
  } else {
    mlwrite("[Reading file]");
    long count = 0;
    int64_t chars = 0;
    Line* last;
    LineEnds ends;
    status = read_lines(curbp->header, &last, &count, &chars, ends);
    curbp->disk_identity = ffidentity();
    ffclose();
    drop_carriage_returns(curbp->first(), last, ends);
    remember_line_ends(curbp, ends);
    if ((status == FIO_EOF || status == FIO_NOMEM) && access(curbp->file_name, W_OK) != 0)
      curbp->modes |= MODE_VIEW;
    if (incomplete(status)) {
      curbp->flags |= BUF_TRUNCATED;
      curbp->disk_identity.text_hash = 0;  // of part of the file only: no hash at all
    }
    summary(status, "Read", count);
  }
  term.op_keypad_on();
  lines_relinked(curbp);
  reset_windows();
  journal_note_read(curbp);
  return status == FIO_NOFILE || status == FIO_ERROR ? FALSE : TRUE;
}

int ifile(const char* fname) {
  if (directory_refused(fname)) return FALSE;
  bool was_invisible = curbp->flags & BUF_INVISIBLE;
  curbp->flags |= BUF_CHANGED;
  curbp->flags &= ~BUF_INVISIBLE;
  if (was_invisible) report_change(curbp, {.kind = Edit::replaced});  // shown now: journaled from here on
  if (ffropen(fname) != FIO_OK) {
    mlwrite("[No such file]");
    return FALSE;
  }
  mlwrite("[Inserting file]");
  int status = resetkey();
  if (status != TRUE) {
    ffclose();
    return status;
  }

  // The marks on the point line are parked above the insertion and then moved to its start.
  Line* below = curwp->point_line;
  Line* above = below->prev;
  bool parked[MARK_COUNT] = {};
  for (int i = 0; i < MARK_COUNT; ++i)
    if (curwp->mark_line[i] == below) {
      curwp->mark_line[i] = above;
      curwp->mark_offset[i] = 0;
      parked[i] = true;
    }
  curwp->point_line = above;
  curwp->point_offset = 0;

  long count = 0;
  int64_t chars = 0;
  Line* last;
  LineEnds ends;
  status = read_lines(above, &last, &count, &chars, ends);
  ffclose();
  chars -= drop_carriage_returns(above->next, last, ends);
  lines_relinked(curbp);
  for (int i = 0; i < MARK_COUNT; ++i)
    if (parked[i]) curwp->mark_line[i] = above->next;
  record_insertion(above->next, chars);
  if (incomplete(status)) curbp->flags |= BUF_TRUNCATED;
  summary(status, "Inserted", count);

  curwp->point_line = last->next;
  curwp->point_offset = 0;
  curwp->update_flags |= WIN_MODE | WIN_HARD;
  save_position(curbp, curwp);
  return status == FIO_ERROR ? FALSE : TRUE;
}
