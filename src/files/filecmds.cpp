// The file commands, and finding the buffer of a file.
#include "files/filecmds.h"

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <utility>

#include "base/bounded.h"
#include "base/globals.h"
#include "commands/buffercmds.h"
#include "core/editor.h"
#include "display/message.h"
#include "files/fileio.h"
#include "keys/complete.h"
#include "keys/prompt.h"
#include "platform/filelist.h"
#include "text/buffer.h"
#include "text/textlog.h"
#include "windows/screens.h"
#include "windows/wincmds.h"

namespace {

// The point line of the current window goes to row rows / 2, or as near as the lines
// above it allow.
void centre_point() {
  Line* lp = curwp->point_line;
  for (int i = 0; i < curwp->text_rows / 2 && lp->prev != curbp->header; ++i) lp = lp->prev;
  curwp->top_line = lp;
  curwp->update_flags &= ~WIN_FORCE;
  curwp->update_flags |= WIN_MODE | WIN_HARD;
}

// Asks for a file name; FALSE when none was given. The name is copied out of the
// completion buffer, which the next prompt reuses.
int ask_file(const char* prompt, char (&fname)[NFILEN]) {
  const char* answer = gtfilename(prompt);
  if (answer == nullptr || *answer == '\0') return FALSE;
  copy_field(fname, answer);
  return TRUE;
}

bool viewing() { return (curbp->modes & MODE_VIEW) != 0; }

}  // namespace

int getfile(const char* fname, int lockfl) {
  for (Buffer* bp = bheadp; bp != nullptr; bp = bp->next) {
    if ((bp->flags & BUF_INVISIBLE) || std::strcmp(bp->file_name, fname) != 0) continue;
    swbuffer(bp);
    centre_point();
    mlwrite("[Old buffer]");
    return TRUE;
  }

  char bname[NBUFN];
  makename(bname, fname);
  while (bfind(bname, FALSE, 0) != nullptr) {
    unqname(bname);
    if (clexec) break;
    // "Buffer name[a.c0]: ": an empty answer takes the proposal.
    std::string prompt = std::string("Buffer name[") + bname + "]: ";
    char answer[NBUFN];
    int status = mlreply(prompt.c_str(), answer, NBUFN);
    if (status == ABORT) return ABORT;
    if (status == TRUE && answer[0] != '\0') copy_field(bname, answer);
  }

  Buffer* bp = bfind(bname, TRUE, 0);
  if (bp == nullptr) {
    mlwrite("Cannot create buffer");
    return FALSE;
  }
  if (newscreenflag) {
    Screen* sp = lookup_screen(bname);
    select_screen(sp != nullptr ? sp : init_screen(bname, bp), FALSE);
  }
  swbuffer(bp);
  return readin(fname, lockfl);
}

int fileread(int f, int n) {
  if (restflag) return resterr();
  char fname[NFILEN];
  if (ask_file("Read file", fname) != TRUE) return FALSE;
  return readin(fname, TRUE);
}

int insfile(int f, int n) {
  if (restflag) return resterr();
  if (viewing()) return rdonly();
  char fname[NFILEN];
  if (ask_file("Insert file", fname) != TRUE) return FALSE;
  Line* above = curwp->point_line->prev;
  int status = ifile(fname);
  if (yankflag && status == TRUE) {
    curwp->point_line = above->next;
    curwp->point_offset = 0;
  }
  return status;
}

int filefind(int f, int n) {
  if (restflag) return resterr();
  char fname[NFILEN];
  if (ask_file("Find file", fname) != TRUE) return FALSE;
  return getfile(fname, TRUE);
}

int viewfile(int f, int n) {
  if (restflag) return resterr();
  char fname[NFILEN];
  if (ask_file("View file", fname) != TRUE) return FALSE;
  int status = getfile(fname, FALSE);
  if (status == TRUE) {
    curwp->buffer->modes |= MODE_VIEW;
    upmode();
  }
  return status;
}

int filewrite(int f, int n) {
  if (restflag) return resterr();
  char fname[NFILEN];
  if (ask_file("Write file: ", fname) != TRUE) return FALSE;
  int status = writeout(fname, "w");
  if (status == TRUE) {
    copy_field(curbp->file_name, fname);
    mark_unchanged(curbp);
    upmode();
  }
  return status;
}

int fileapp(int f, int n) {
  if (restflag) return resterr();
  char fname[NFILEN];
  if (ask_file("Append file: ", fname) != TRUE) return FALSE;
  // The cipher starts again at the appended text, so the file would not read back with
  // the key; a new or empty file is still one keystream.
  struct stat st;
  if ((curbp->modes & MODE_CRYPT) && stat(fname, &st) == 0 && st.st_size > 0) {
    mlwrite("[Cannot append to a file in CRYPT mode]");
    return FALSE;
  }
  // The buffer stays changed: its own file has not been written, and the exit question
  // must still ask about it.
  return writeout(fname, "a");
}

int filesave(int f, int n) {
  if (viewing()) return rdonly();
  if (!(curbp->flags & BUF_CHANGED)) return TRUE;
  if (curbp->file_name[0] == '\0') {
    mlwrite("No file name");
    return FALSE;
  }
  for (auto [flag, question] : {std::pair{BUF_TRUNCATED, "Truncated file..write it out"},
                                std::pair{BUF_NARROWED, "Narrowed Buffer..write it out"}}) {
    if ((curbp->flags & flag) && mlyesno(question) != TRUE) {
      mlwrite("[Aborted]");
      return FALSE;
    }
  }
  // writeout runs the write hook, which may rename the file: the name is taken first.
  char fname[NFILEN];
  copy_field(fname, curbp->file_name);
  int status = writeout(fname, "w");
  if (status == TRUE) {
    mark_unchanged(curbp);
    upmode();
  }
  return status;
}

int filename(int f, int n) {
  if (restflag) return resterr();
  char fname[NFILEN];
  int status = mlreply("Name: ", fname, NFILEN);
  if (status == ABORT) return ABORT;
  if (status == FALSE) fname[0] = '\0';
  copy_field(curbp->file_name, fname);
  curbp->modes &= ~MODE_VIEW;
  upmode();
  return TRUE;
}

int showfiles(int f, int n) {
  char dir[NSTRING];
  int status = mlreply("Directory to show: ", dir, NSTRING);
  if (status == ABORT) return ABORT;
  if (status == FALSE) dir[0] = '\0';

  Buffer* listbp = bfind("File List", TRUE, BUF_INVISIBLE);
  if (listbp == nullptr || bclear(listbp) != TRUE) {
    mlwrite("Can not display file list");
    return FALSE;
  }
  mlwrite("[Building File List]");
  for (const char* name = getffile(dir); name != nullptr; name = getnfile())
    if (addline(listbp, name) != TRUE) return FALSE;
  if (wpopup(listbp) != TRUE) return FALSE;
  mlerase();
  return TRUE;
}
