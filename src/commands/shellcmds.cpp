#include "commands/shellcmds.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/bounded.h"
#include "base/globals.h"
#include "base/keycode.h"
#include "commands/buffercmds.h"
#include "commands/restricted.h"
#include "display/display.h"
#include "display/message.h"
#include "files/filecmds.h"
#include "input/prompt.h"
#include "platform/hangup.h"
#include "platform/keyinput.h"
#include "platform/subprocess.h"
#include "platform/terminal.h"
#include "text/buffer.h"
#include "text/edits.h"
#include "text/window.h"
#include "windows/wincmds.h"

namespace {

constexpr int NCOMMAND = 257;  // a command of up to 256 characters
const char output_name[] = "command";

// Asks for a command: TRUE with a non-empty one, else FALSE or ABORT.
int ask_command(const char* prompt, char (&line)[NCOMMAND]) { return mlreply(prompt, line, NCOMMAND); }

// The user's line as one group, so that every command of a pipeline or a list sees the
// redirections; the line end before the parenthesis closes a trailing comment.
// The redirections are appended, never built as "<" + ...: g++ 12 warns falsely about the
// inserting operator+ at -O3.
std::string grouped(const char* command, const std::string& redirections) {
  return std::string("( ") + command + "\n) " + redirections;
}

// The editor's screen comes back first: redrawn after the report, it would erase it.
void report_failure(int code) {
  if (sgarbf) update(FALSE);
  mlwrite("[Command failed: status %d]", code);
}

// Runs the line, saying how it failed when it did: TRUE when its status was 0.
int run_reporting(const std::string& line) {
  int code = 0;
  if (callout(line.c_str(), false, &code) == TRUE) return TRUE;
  report_failure(code);
  return FALSE;
}

bool shown_on_screen(const Buffer* bp) {
  for (Window* wp = wheadp; wp != nullptr; wp = wp->next)
    if (wp->buffer == bp) return true;
  return false;
}

// The screen is reduced to one window that shows another buffer, so that the buffer can
// go: the current window if it does, else the first that does, else the current one
// switched to the next buffer.
int hide_buffer(Buffer* bp) {
  Window* keep = curwp->buffer != bp ? curwp : nullptr;
  for (Window* wp = wheadp; keep == nullptr && wp != nullptr; wp = wp->next)
    if (wp->buffer != bp) keep = wp;
  if (keep != nullptr) {
    curwp = keep;
    curbp = keep->buffer;
  }
  onlywind(FALSE, 1);
  if (curwp->buffer != bp) return TRUE;
  Buffer* other = getdefb();
  return other != nullptr ? swbuffer(other) : FALSE;
}

// The windows of the other screens that show the buffer show the current one instead,
// at the current window's place, so that the buffer can go and leave no window on it.
void hide_on_other_screens(Buffer* bp) {
  for (Screen* sp = first_screen->next; sp != nullptr; sp = sp->next)
    for (Window* wp = sp->window_head; wp != nullptr; wp = wp->next) {
      if (wp->buffer != bp) continue;
      detach_window(wp);
      attach_window(wp, curbp);
      wp->top_line = curbp->header;
      wp->point_line = curwp->point_line;
      wp->point_offset = curwp->point_offset;
      std::memset(wp->mark_line, 0, sizeof wp->mark_line);
      wp->first_col = 0;
      wp->update_flags |= WIN_FORCE | WIN_HARD | WIN_MODE;
    }
}

// The buffer of an earlier pipe-command goes before the new output comes in. A buffer
// of that name with changes (a user's own file "command") is not thrown away.
int drop_old_output() {
  Buffer* bp = bfind(output_name, FALSE, 0);
  if (bp == nullptr) return TRUE;
  if (bp->flags & BUF_CHANGED) {
    mlwrite("[Buffer %s is changed]", output_name);
    return FALSE;
  }
  if (shown_on_screen(bp) && hide_buffer(bp) != TRUE) return FALSE;
  hide_on_other_screens(bp);
  return zotbuf(bp);
}

// Reads the output file into a buffer "command" in a new window, in VIEW mode. The
// buffer has no file name: its file is gone, and a save must not go to a user's own file
// of that name unasked. The output is plain text: the buffer does not take a global
// CRYPT mode, which would decipher it.
int show_output(const std::string& path) {
  if (splitwind(FALSE, 1) != TRUE) return FALSE;
  int crypt = gmode & MODE_CRYPT;
  gmode &= ~MODE_CRYPT;
  int status = getfile(path.c_str(), FALSE);
  gmode |= crypt;
  if (status != TRUE) return FALSE;
  set_file_name(curbp, "");
  curbp->modes |= MODE_VIEW;
  upmode();
  return TRUE;
}

// The command reads and writes the text itself, not its enciphered form. CRYPT mode is
// set aside only while its two files are written and read, so that work saved when the
// terminal dies meanwhile is still enciphered.
class PlainFiles {
 public:
  PlainFiles() : crypt_(curbp->modes & MODE_CRYPT) { curbp->modes &= ~MODE_CRYPT; }
  ~PlainFiles() { curbp->modes |= crypt_; }
  PlainFiles(const PlainFiles&) = delete;
  PlainFiles& operator=(const PlainFiles&) = delete;

 private:
  int crypt_;
};

// A filter reads the text as Unix tools expect it: every line ended by LF, whatever form
// the buffer's file has on disk (CRs would become part of each line's last field) and
// whatever terminator files get. The buffer keeps its form for the next save.
class LfLines {
 public:
  LfLines() : final_(curbp->final_line_end) {
    copy_field(line_end_, curbp->line_end);
    copy_field(lterm_, lterm);
    copy_field(curbp->line_end, "\n");
    curbp->final_line_end = true;
    lterm[0] = '\0';
  }
  ~LfLines() {
    copy_field(curbp->line_end, line_end_);
    curbp->final_line_end = final_;
    copy_field(lterm, lterm_);
  }
  LfLines(const LfLines&) = delete;
  LfLines& operator=(const LfLines&) = delete;

 private:
  char line_end_[sizeof curbp->line_end];
  char lterm_[sizeof lterm];
  bool final_;
};

int write_input(const std::string& input) {
  PlainFiles plain;
  LfLines lf;
  return writeout(input.c_str(), "w");
}

// Reads the command's output in place of the buffer's text. The text is deleted and the
// output inserted as edits, both recorded, so that one undo gives the text back. Only
// the lines in view go: those that narrowing hides were not filtered.
int read_output(const std::string& output) {
  PlainFiles plain;
  long chars = 0;
  for (Line* lp = curbp->first(); lp != curbp->header; lp = lp->next) chars += lp->length() + 1L;
  curwp->point_line = curbp->first();
  curwp->point_offset = 0;
  if (chars > 0 && ldelete(chars, FALSE) != TRUE) return FALSE;
  int status = ifile(output.c_str());
  curwp->top_line = curwp->point_line = curbp->first();
  curwp->point_offset = 0;
  curwp->update_flags |= WIN_HARD | WIN_MODE;
  return status;
}

// Passes the current buffer through the command with the files in dir; the buffer's
// file name is that of the file it is written to or read from while that goes on, and
// its own while the command runs, so that work saved then goes beside the buffer's file.
int run_filter(const PrivateDir& dir, const char* command, const char* own_name) {
  std::string input = dir.file("fltinp");
  std::string output = dir.file("fltout");
  copy_field(curbp->file_name, input);
  int written = write_input(input);
  copy_field(curbp->file_name, own_name);
  if (written != TRUE) {
    mlwrite("[Cannot write filter file]");
    return FALSE;
  }
  std::string redirections = std::string("<").append(shell_quote(input)).append(" >").append(shell_quote(output));
  if (run_reporting(grouped(command, redirections)) != TRUE) return FALSE;
  if (read_output(output) != TRUE) {
    mlwrite("[Execution failed]");
    return FALSE;
  }
  curbp->flags |= BUF_CHANGED;
  report_change(curbp, {.kind = Edit::replaced});
  return TRUE;
}

}  // namespace

int bktoshell(int f, int n) {
  vttidy();
  child_ops.stop();
  // A terminal that closed while the editor was stopped sends the hang-up with the
  // continue signal.
  if (hangup_pending()) terminal_lost(nullptr);
  term.op_open();
  curwp->update_flags = WIN_HARD;
  sgarbf = TRUE;
  return FALSE;
}

int spawncli(int f, int n) {
  if (restflag) return resterr();
  const char* shell = std::getenv("SHELL");
  return callout(shell != nullptr ? shell : "/bin/sh");
}

int spawn(int f, int n) {
  if (restflag) return resterr();
  char line[NCOMMAND];
  int status = ask_command("!", line);
  if (status != TRUE) return status;
  // The key is waited for where the command's output shows.
  int code = 0;
  status = callout(line, !clexec, &code);
  if (status != TRUE) report_failure(code);
  return status;
}

int execprg(int f, int n) { return spawn(f, n); }

int pipecmd(int f, int n) {
  if (restflag) return resterr();
  char line[NCOMMAND];
  int status = ask_command("@", line);
  if (status != TRUE) return status;
  if (drop_old_output() != TRUE) return FALSE;

  PrivateDir dir;
  if (!dir.made()) {
    mlwrite("[Cannot make a temporary directory]");
    return FALSE;
  }
  std::string path = dir.file(output_name);
  if (run_reporting(grouped(line, std::string(">").append(shell_quote(path)))) != TRUE) return FALSE;
  return show_output(path);
}

int filter(int f, int n) {
  if (restflag) return resterr();
  if (curbp->modes & MODE_VIEW) return rdonly();
  char line[NCOMMAND];
  int status = ask_command("#", line);
  if (status != TRUE) return status;

  PrivateDir dir;
  if (!dir.made()) {
    mlwrite("[Cannot write filter file]");
    return FALSE;
  }
  char saved[NFILEN];
  copy_field(saved, curbp->file_name);
  status = run_filter(dir, line, saved);
  copy_field(curbp->file_name, saved);
  upmode();
  return status;
}
