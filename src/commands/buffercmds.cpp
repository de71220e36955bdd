/*
 * Implements the buffer commands on top of three shared workflows: bclear empties a buffer, zotbuf
 * deletes one and swbuffer shows one in the current window. The commands get their buffer from a
 * prompt or from getdefb and pass it to a workflow, whose status they return. Buffers live in a
 * linked list from bheadp, and curbp and curwp must stay in step as a switch is made.
 */
#include "commands/buffercmds.h"

#include <initializer_list>

#include "base/bounded.h"
#include "base/globals.h"
#include "base/upcalls.h"
#include "display/display.h"
#include "display/message.h"
#include "files/filecmds.h"
#include "input/complete.h"
#include "input/prompt.h"
#include "text/buffer.h"
#include "text/memory.h"
#include "text/edits.h"
#include "text/undo.h"
#include "windows/wincmds.h"

namespace {

const char mainbuf[] = "main";

// Asks for a buffer, offering the next one in the list; a new name makes a new buffer.
// With an argument the buffer is made invisible.
Buffer* ask_buffer(const char* prompt, int f) {
  Buffer* dflt = getdefb();
  Buffer* bp = getcbuf(prompt, dflt != nullptr ? dflt->name : mainbuf, TRUE);
  if (bp != nullptr && f) bp->flags |= BUF_INVISIBLE;
  return bp;
}

}  // namespace

int bclear(Buffer* bp) {
  if (bempty(bp) == TRUE) return TRUE;
  int status = mlyesno("Discard changes");  // refused: the buffer holds changes
  if (status != TRUE) return status;
  // With the change flag gone, the second bempty no longer has changes to refuse over.
  bp->flags &= ~BUF_CHANGED;
  return bempty(bp);
}

int zotbuf(Buffer* bp) {
  // Both refusals come before anything is torn down, so a displayed or executing buffer is left
  // whole.
  if (bp->window_count != 0) {
    mlwrite("Buffer is being displayed");
    return FALSE;
  }
  if (bp->exec_count != 0) {
    mlwrite("%%Can not kill an executing buffer");
    return FALSE;
  }
  upcalls.unbind_buf(bp);
  upcalls.release_procedure(bp);
  undo_zot(bp);
  int status = bclear(bp);
  if (status != TRUE) return status;

  release(bp->header);
  // link points at the pointer that leads to bp, so the head of the list is unlinked like any
  // other entry.
  Buffer** link = &bheadp;
  while (*link != nullptr && *link != bp) link = &(*link)->next;
  if (*link == bp) *link = bp->next;
  // The list buffers are made again when next needed.
  for (Buffer** list : {&blistp, &slistp, &ulistp})
    if (*list == bp) *list = nullptr;
  release(bp);
  unqname_forget();
  return TRUE;
}

int swbuffer(Buffer* bp) {
  // Runs while the old buffer is still current, so the hook acts on the buffer being left.
  upcalls.run_hook(HOOK_EXIT_BUFFER);

  if (curwp->buffer != nullptr) detach_window(curwp);
  curbp = bp;
  bp->last_access = ++access_time;

  if (!bp->active) {
    bp->active = true;  // before reading, so that a hook switching back reads it only once
    readin(bp->file_name, FALSE);
    // Set after readin, since the first line is known only once the file's lines are in place.
    bp->dot_line = bp->first();
    bp->dot_offset = 0;
  }

  // Read before this window is attached, so it tells whether some window already showed bp. If
  // none did, the position kept in the buffer is restored; otherwise it is copied from a window
  // showing it.
  bool first_view = bp->window_count == 0;
  attach_window(curwp, bp);
  curwp->top_line = bp->header;
  curwp->update_flags |= WIN_FORCE | WIN_HARD | WIN_MODE;
  if (first_view) {
    restore_position(curwp, bp);
  } else {
    // The first other window of each screen; the last screen that has one wins.
    for (Screen* sp = first_screen; sp != nullptr; sp = sp->next)
      for (Window* wp = sp->window_head; wp != nullptr; wp = wp->next)
        if (wp != curwp && wp->buffer == bp) {
          take_position(curwp, wp);
          break;
        }
  }

  // Comes last, when curbp, the window and its position already belong to the new buffer.
  upcalls.run_hook(HOOK_BUFFER);
  return TRUE;
}

int usebuffer(int f, int n) {
  Buffer* bp = ask_buffer("Use buffer", f);
  if (bp == nullptr) return ABORT;
  return swbuffer(bp);
}

int nextbuffer(int f, int n) {
  if (!f) n = 1;
  if (n <= 0) return FALSE;
  while (n-- > 0) {
    // Asked anew on each pass, because swbuffer has changed the current buffer. An argument of 3
    // makes three full switches, hooks included, and a failing one ends the run.
    Buffer* bp = getdefb();
    if (bp == nullptr) return FALSE;
    int status = swbuffer(bp);
    if (status != TRUE) return status;
  }
  return TRUE;
}

int killbuffer(int f, int n) {
  Buffer* bp = ask_buffer("Kill buffer", FALSE);
  if (bp == nullptr) return ABORT;
  return zotbuf(bp);
}

int popbuffer(int f, int n) {
  Buffer* bp = ask_buffer("Pop buffer", f);
  if (bp == nullptr) return ABORT;
  return pop(bp);
}

int namebuffer(int f, int n) {
  char bufn[NBUFN];
  int status;
  // Asks again while the name belongs to another buffer. The current buffer's own name is
  // accepted, and any prompt status but TRUE leaves the name alone and returns FALSE.
  for (;;) {
    status = mlreply("Change buffer name to: ", bufn, NBUFN);
    if (status != TRUE) return FALSE;
    Buffer* other = bfind(bufn, FALSE, 0);
    if (other == nullptr || other == curbp) break;
  }
  copy_field(curbp->name, bufn);
  unqname_forget();
  upmode();
  mlerase();
  return TRUE;
}

int listbuffers(int f, int n) {
  // The list must be built first: makelist provides the buffer that blistp names for the popup.
  int status = makelist(f);
  if (status != TRUE) return status;
  return wpopup(blistp);
}

int undo_list(int f, int n) {
  int status = undolist();
  if (status != TRUE) return status;
  return wpopup(ulistp);
}

int unmark(int f, int n) {
  mark_unchanged(curbp);
  upmode();
  return TRUE;
}
