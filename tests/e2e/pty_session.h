// End-to-end tests: the real binary in a pseudo-terminal, its output rendered by
// libvterm. The editor runs with QUILL_TEST_IDLE set, so it announces each time it is
// about to wait for a key; tests synchronise on that instead of on time.
#pragma once
#include <sys/types.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct VTerm;
struct VTermScreen;

struct PtyOptions {
  int rows = 24;
  int cols = 80;
  std::string term = "xterm-256color";  // empty: TERM is not set at all
  std::string terminfo;                 // TERMINFO directory (compile_terminfo), if any
  std::string binary = QUILL_BINARY;    // the editor to start
  std::vector<std::string> args;        // arguments after the program name
  std::vector<std::pair<std::string, std::string>> files;  // made in the working directory first
  std::string dir;  // an existing directory to run in (and leave) instead of a new one
  // Standard input from a second pseudo-terminal, which hang_up_input() closes while the
  // output can still be read.
  bool separate_input = false;
  std::string path = "/usr/bin:/bin";  // PATH of the editor
  std::string lang = "C";              // LANG of the editor
  std::string lc_all;                  // LC_ALL, when not empty
  // The terminal decodes UTF-8 (rows then read back as UTF-8); else it takes bytes.
  bool utf8_terminal() const;
};

class PtySession {
 public:
  // Starts the editor and waits for its first idle marker, or for it to end.
  explicit PtySession(PtyOptions options = {});
  ~PtySession();  // kills the editor if it still runs and removes its directory
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Sends bytes as typed and waits for the editor to be idle again (or to end). Only call
  // it while the editor is idle, so that the next marker belongs to these bytes.
  bool type(std::string_view bytes, int timeout_ms = 3000);
  // The pointer moves to (row, col) and then, unless button is 0, the button (1 left, 2
  // middle, 3 right, 4 and 5 the wheel) goes down or up, with VTermModifier bits held.
  // The terminal reports what the editor asked it to; this waits for the editor to be
  // idle again. False when the terminal reported nothing, or the editor did not settle.
  bool mouse(int row, int col, int button = 0, bool pressed = true, int modifiers = 0, int timeout_ms = 3000);
  bool wait_for_text(std::string_view text, int timeout_ms = 3000);  // anywhere on screen
  bool wait_exit(int timeout_ms = 3000);
  void hang_up_input();  // with separate_input: the terminal the editor reads from closes
  // The terminal itself closes, as when its window is closed; waits for the editor to end
  // (and kills it when it does not within the time).
  bool close_terminal(int timeout_ms = 3000);
  void send_signal(int sig);
  // The terminal takes a new size (the editor gets SIGWINCH); waits for it to be idle again.
  bool resize(int rows, int cols, int timeout_ms = 3000);

  bool started() const;  // the first idle marker came
  bool exited() const;
  int exit_status() const;  // the status of a normal exit; -1 otherwise
  int exit_signal() const;  // the signal that ended it; 0 otherwise
  bool tty_cooked() const;  // the editor's input terminal does line editing and echo

  std::string row(int r) const;  // text of a row, trailing spaces kept (UTF-8 on a UTF-8 terminal)
  std::string screen() const;    // every row, framed, for failure messages
  bool reverse_at(int r, int c) const;
  int fore_at(int r, int c) const;  // the palette index of the cell's foreground; -1 the default
  int cursor_row() const;
  int cursor_col() const;

  const std::string& output() const;  // every byte the editor wrote
  std::string last_frame() const;     // bytes between the last two idle markers
  const std::string& dir() const;     // its HOME and working directory

 private:
  bool pump(int timeout_ms);  // reads what is there within the time; false when nothing came
  void reap();
  void ended(int wait_status);  // takes waitpid's status
  bool wait_until(int timeout_ms, bool (PtySession::*done)(std::string_view) const, std::string_view arg);
  bool idle_after(std::string_view) const;
  bool text_shown(std::string_view text) const;
  bool has_exited(std::string_view) const;

  PtyOptions options_;
  std::string dir_;
  int master_ = -1;
  int input_master_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false;
  int status_ = -1;
  int signal_ = 0;
  bool own_dir_ = true;
  VTerm* vt_ = nullptr;
  VTermScreen* vts_ = nullptr;
  std::string output_;
  std::vector<size_t> markers_;  // where each idle marker starts in output_
  size_t scanned_ = 0;
  size_t awaited_ = 0;  // number of markers that counts as idle again
};
