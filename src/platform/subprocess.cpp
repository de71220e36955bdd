#include "platform/subprocess.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>

#include "base/globals.h"
#include "platform/hangup.h"
#include "platform/resize.h"
#include "platform/terminal.h"

namespace {

void stop_self() { kill(getpid(), SIGTSTP); }

}  // namespace

int run_with_shell(const char* command) { return std::system(command); }

ChildOps child_ops = {run_with_shell, stop_self, ttclose, ttopen};

void use_system_child_ops() { child_ops = ChildOps{run_with_shell, stop_self, ttclose, ttopen}; }

int callout(const char* command) {
  term.op_move(term.last_row, 0);
  term.op_flush();
  term.op_keypad_off();
  child_ops.tty_release();
  int status = child_ops.run(command);
  sgarbf = TRUE;
  term.op_keypad_on();
  if (child_ops.tty_reclaim() != 0) terminal_lost("** Error reopening terminal device **");
  // A child with a process group of its own (an interactive shell) was sent the
  // terminal's resizes instead of the editor.
  int rows = 0, cols = 0;
  if (terminal_size(rows, cols) && (rows != term.max_row + 1 || cols != term.max_col)) note_resize();
  return status == 0 ? TRUE : FALSE;
}

std::string shell_quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}

PrivateDir::PrivateDir() {
  const char* tmpdir = std::getenv("TMPDIR");
  for (std::string base : {std::string(tmpdir != nullptr ? tmpdir : ""), std::string("/tmp")}) {
    if (base.empty()) continue;
    std::string pattern = base + "/quill-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) {  // mode 0700
      path_ = pattern;
      return;
    }
  }
}

PrivateDir::~PrivateDir() {
  if (path_.empty()) return;
  // Whatever is in it goes, so that nothing is left behind on any path.
  if (DIR* dir = opendir(path_.c_str())) {
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") unlink(file(name.c_str()).c_str());
    }
    closedir(dir);
  }
  rmdir(path_.c_str());
}
