// The file commands, and finding the buffer of a file.
#include "files/filecmds.h"

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <utility>

#include "base/bounded.h"
#include "base/globals.h"
#include "commands/buffercmds.h"
#include "commands/motion.h"
#include "commands/restricted.h"
#include "display/message.h"
#include "files/fileio.h"
#include "input/complete.h"
#include "input/prompt.h"
#include "platform/fileidentity.h"
#include "platform/filelist.h"
#include "text/buffer.h"
#include "text/linenum.h"
#include "text/edits.h"
#include "text/undo.h"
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

// Line n of the current buffer, or its last line when it has fewer.
Line* nearest_line(int n) {
  Line* lp = line_at(curbp, n);
  return lp == curbp->header && lp->prev != curbp->header ? lp->prev : lp;
}

// A question only a person at the keyboard is asked: command lines and procedures write
// as they always did.
int ask_when_typed(const char* question) { return clexec ? TRUE : ask_yes_no(question); }

// Whether fname names the current buffer's own file, by name or as the same file.
bool own_file(const char* fname) {
  if (std::strcmp(fname, curbp->file_name) == 0) return true;
  FileIdentity target = identify_file(fname);
  FileIdentity own = identify_file(curbp->file_name);
  return target.known && own.known && target.device == own.device && target.inode == own.inode;
}

// Whether the buffer may be written over fname, asking when that would lose text the
// buffer never saw: its own file changed by another program since it read or wrote it,
// or an existing file it never had. "[Aborted]" and FALSE when the answer is no.
int may_write_over(const char* fname) {
  int status = TRUE;
  if (own_file(fname) && curbp->disk_identity.known) {
    if (!file_text_unchanged(&curbp->disk_identity, &curbp->disk_confirmed_ns, fname))
      status = ask_yes_no("File changed on disk; write anyway (y/n)?");
  } else if (identify_file(fname).known) {
    status = ask_when_typed("File exists; overwrite (y/n)?");
  }
  if (status == TRUE) return TRUE;
  mlwrite("[Aborted]");
  return FALSE;
}

// The buffer now has its text in fname: the file's state is taken from a stat, without
// reading it again.
void written_to(const char* fname) {
  copy_field(curbp->file_name, fname);
  curbp->disk_identity = identify_file(fname);
  curbp->disk_confirmed_ns = clock_now_ns();
  mark_unchanged(curbp);
  mark_saved_state(curbp);
  upmode();
}

}  // namespace

bool directory_refused(const char* fname) {
  struct stat st;
  if (stat(fname, &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  mlwrite("[%s is a directory]", fname);
  return true;
}

void set_file_name(Buffer* bp, const char* fname) {
  if (std::strcmp(bp->file_name, fname) == 0) return;
  copy_field(bp->file_name, fname);
  bp->disk_identity = FileIdentity{};  // another file, which the buffer never had
  forget_saved_state(bp);              // nor does it hold the text that was saved
  // A journal names its file: the changes go on under the new name at once.
  report_change(bp, {.kind = Edit::unchanged});
  if (bp->flags & BUF_CHANGED) report_change(bp, {.kind = Edit::replaced});
}

int getfile(const char* fname, int lockfl) {
  if (directory_refused(fname)) return FALSE;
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
  if (may_write_over(fname) != TRUE) return FALSE;
  int status = writeout(fname, "w");
  if (status == TRUE) written_to(fname);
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
  if (may_write_over(fname) != TRUE) return FALSE;
  int status = writeout(fname, "w");
  if (status == TRUE) written_to(fname);
  return status;
}

int filename(int f, int n) {
  if (restflag) return resterr();
  char fname[NFILEN];
  int status = mlreply("Name: ", fname, NFILEN);
  if (status == ABORT) return ABORT;
  if (status == FALSE) fname[0] = '\0';
  set_file_name(curbp, fname);
  curbp->modes &= ~MODE_VIEW;
  upmode();
  return TRUE;
}

int reread_file(int f, int n) {
  char fname[NFILEN];
  copy_field(fname, curbp->file_name);
  if (fname[0] == '\0') {
    mlwrite("No file name");
    return FALSE;
  }
  // The buffer is cleared only for a file that can take its place (readin refuses a
  // directory itself).
  if (!fexist(fname)) {
    mlwrite("[No such file]");
    return FALSE;
  }
  int top = line_number(curbp, curwp->top_line);
  int line = line_number(curbp, curwp->point_line);
  int offset = curwp->point_offset;
  int status = readin(fname, TRUE);
  if (status != TRUE) return status;
  curwp->top_line = nearest_line(top);
  Line* lp = nearest_line(line);
  point_to(lp, offset < lp->length() ? offset : lp->length());
  point_to_character_boundary();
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
