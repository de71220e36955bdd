// Reading a file into the current buffer.
#include <unistd.h>

#include <cstring>

#include "core/bounded.h"
#include "core/globals.h"
#include "display/message.h"
#include "files/filecmds.h"
#include "files/fileio.h"
#include "keys/bindings.h"
#include "platform/terminal.h"
#include "text/buffer.h"

namespace {

// Appends the lines of the open file to the current buffer; the status that ended it.
int read_lines(long* count) {
  Line* header = curbp->header;
  int status;
  int nbytes;
  while ((status = ffgetline(&nbytes)) == FIO_OK) {
    Line* lp = lalloc(nbytes);
    if (lp == nullptr) {
      status = FIO_NOMEM;
      break;
    }
    std::memcpy(lp->text(), fline(), static_cast<std::size_t>(nbytes));
    lp->next = header;
    lp->prev = header->prev;
    header->prev->next = lp;
    header->prev = lp;
    ++*count;
  }
  return status;
}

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
  int status = bclear(curbp);
  if (status != TRUE) return status;
  // New text: neither changed nor incomplete any more.
  curbp->flags &= ~(BUF_INVISIBLE | BUF_CHANGED | BUF_TRUNCATED);
  if (fname != curbp->file_name) copy_field(curbp->file_name, fname);
  execkey(&readhook, FALSE, 1);

  term.op_keypad_off();
  status = ffropen(curbp->file_name);
  if (status == FIO_NOFILE) {
    mlwrite("[New file]");
  } else {
    mlwrite("[Reading file]");
    long count = 0;
    status = read_lines(&count);
    ffclose();
    if ((status == FIO_EOF || status == FIO_NOMEM) && access(curbp->file_name, W_OK) != 0)
      curbp->modes |= MODE_VIEW;
    if (status == FIO_ERROR || status == FIO_NOMEM) curbp->flags |= BUF_TRUNCATED;
    mlwrite("[%s%sRead %D line%s]", status == FIO_ERROR ? "I/O ERROR, " : "",
            status == FIO_NOMEM ? "OUT OF MEMORY, " : "", count, count > 1 ? "s" : "");
  }
  term.op_keypad_on();
  reset_windows();
  return status == FIO_NOFILE || status == FIO_ERROR ? FALSE : TRUE;
}
