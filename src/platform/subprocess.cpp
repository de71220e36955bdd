#include "platform/subprocess.h"

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "base/globals.h"
#include "base/upcalls.h"
#include "platform/hangup.h"
#include "platform/keyinput.h"
#include "platform/resize.h"
#include "platform/terminal.h"

namespace {

void stop_self() { kill(getpid(), SIGTSTP); }

// Removes the directory with everything in it.
void remove_dir(const std::string& path) {
  if (DIR* dir = opendir(path.c_str())) {
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") unlink((path + "/" + name).c_str());
    }
    closedir(dir);
  }
  rmdir(path.c_str());
}

// The directories in use. A lost terminal ends the editor with exit() in the middle of
// a command, where no destructor runs: they are removed on the way out.
std::vector<std::string>& live_dirs();

void remove_live_dirs() {
  for (const std::string& path : live_dirs()) remove_dir(path);
}

std::vector<std::string>& live_dirs() {
  static std::vector<std::string> dirs;
  static bool registered = std::atexit(remove_live_dirs) == 0;  // runs before dirs goes
  (void)registered;
  return dirs;
}

}  // namespace

int run_with_shell(const char* command) { return std::system(command); }

namespace {

constexpr ChildOps system_child_ops = {run_with_shell, stop_self, ttclose, ttopen};

}  // namespace

ChildOps child_ops = system_child_ops;

void use_system_child_ops() { child_ops = system_child_ops; }

int exit_code(int wait_status) {
  if (wait_status == -1) return -1;
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
  return wait_status;
}

namespace {

// Any one key, consumed whole and not run; a paste is no key.
void wait_for_any_key() {
  upcalls.mlwrite("[End]");
  term.op_flush();
  while (term.op_getc() == PASTE_KEY) {
    take_paste();
    term.op_beep();
  }
  drop_rest_of_key();
}

}  // namespace

int callout(const char* command, bool show_end, int* exit_status) {
  term.op_move(term.last_row, 0);
  term.op_flush();
  term.op_keypad_off();
  shield_from_child_signals();
  child_ops.tty_release();
  int status = child_ops.run(command);
  sgarbf = TRUE;
  term.op_keypad_on();
  int reclaimed = child_ops.tty_reclaim();
  unshield_from_child_signals();
  if (reclaimed != 0) terminal_lost("** Error reopening terminal device **");
  if (show_end) {
    // Off the editor's screen a resize is only noted: the check below takes it back there.
    void (*fit)() = std::exchange(on_resize, nullptr);
    wait_for_any_key();
    on_resize = fit;
  }
  enter_alternate_screen();
  // A child with a process group of its own (an interactive shell) was sent the
  // terminal's resizes instead of the editor.
  int rows = 0, cols = 0;
  if (terminal_size(rows, cols) && (rows != term.max_row + 1 || cols != term.max_col)) note_resize();
  if (exit_status != nullptr) *exit_status = exit_code(status);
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
      live_dirs().push_back(path_);
      return;
    }
  }
}

PrivateDir::~PrivateDir() {
  if (path_.empty()) return;
  std::vector<std::string>& dirs = live_dirs();
  dirs.erase(std::find(dirs.begin(), dirs.end(), path_));
  remove_dir(path_);
}
