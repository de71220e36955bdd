// Running other programs with the terminal handed back to the system, and the private
// directory that holds the files a command reads and writes.
#pragma once
#include <string>

// The operating system's side of running a child; the in-process tests replace it.
struct ChildOps {
  int (*run)(const char* command);  // the shell's wait status, non-zero on any failure
  void (*stop)();                   // stops this process until it is continued
  int (*tty_release)();             // the tty back in its saved state: 0 on success
  int (*tty_reclaim)();             // raw mode again: 0 on success
};
extern ChildOps child_ops;
int run_with_shell(const char* command);  // system()
void use_system_child_ops();

// Runs a command through the system shell with the terminal handed back: TRUE when its
// exit status is 0, which *exit_status receives when given (exit_code). Afterwards the
// whole screen is redrawn; a terminal that cannot be taken back ends the editor (its work
// saved). With show_end, "[End]" waits for any one key under the child's output, before
// the editor's screen comes back.
int callout(const char* command, bool show_end = false, int* exit_status = nullptr);

// The status a shell would report for a wait status: the exit status, 128 plus the
// signal for a child killed by one, -1 when no child could be run.
int exit_code(int wait_status);

// The text as one word of the shell: in single quotes, a ' inside written as '\''.
std::string shell_quote(const std::string& text);

// A directory of our own (mode 0700, in $TMPDIR or /tmp) for the files of one command,
// removed with everything in it when the object goes, or when the program exits first.
class PrivateDir {
 public:
  PrivateDir();
  ~PrivateDir();
  PrivateDir(const PrivateDir&) = delete;
  PrivateDir& operator=(const PrivateDir&) = delete;

  bool made() const { return !path_.empty(); }
  std::string file(const char* name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};
