// A program of the benchmarks in a pseudo-terminal, its output rendered by libvterm: the
// child's start, its end, reading what it writes and the text of the screen.
#pragma once
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

class PtyScreen {
 public:
  using Clock = std::chrono::steady_clock;

  struct Options {
    int rows = 40;
    int cols = 120;
    bool utf8 = false;
    bool answer_queries = false;  // replies to the child's terminal queries go back to it
  };

  // Starts args[0] (found on PATH unless it has a "/"); `in_child` runs in the child first.
  PtyScreen(Options options, const std::vector<std::string>& args, const std::function<void()>& in_child)
      : options_(options), start_(Clock::now()) {
    struct winsize ws {};
    ws.ws_row = static_cast<unsigned short>(options.rows);
    ws.ws_col = static_cast<unsigned short>(options.cols);
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
      in_child();
      std::vector<char*> argv;
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execvp(argv[0], argv.data());
      _exit(127);
    }
    vt_ = vterm_new(options.rows, options.cols);
    vterm_set_utf8(vt_, options.utf8 ? 1 : 0);
    if (options.answer_queries) vterm_output_set_callback(vt_, answer, this);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
  }
  ~PtyScreen() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    vterm_free(vt_);
  }
  PtyScreen(const PtyScreen&) = delete;
  PtyScreen& operator=(const PtyScreen&) = delete;

  bool send(const std::string& keys) {
    return write(master_, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
  }

  // Appends what the child writes within timeout_ms to *out; false once it has closed.
  bool read_some(int timeout_ms, std::string* out) {
    fd_set fds;
    FD_ZERO(&fds);
    FD_SET(master_, &fds);
    struct timeval tv {0, timeout_ms * 1000};
    if (select(master_ + 1, &fds, nullptr, nullptr, &tv) <= 0) return true;
    char buf[65536];
    ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0) return false;
    out->append(buf, static_cast<std::size_t>(n));
    return true;
  }

  void render(const char* bytes, std::size_t count) { vterm_input_write(vt_, bytes, count); }

  // The text of every row; cells that hold no ASCII character read as spaces.
  std::vector<std::string> rows() const {
    std::vector<std::string> text(options_.rows, std::string(options_.cols, ' '));
    for (int r = 0; r < options_.rows; ++r)
      for (int c = 0; c < options_.cols; ++c) {
        VTermScreenCell cell;
        vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
        if (cell.chars[0] > 0 && cell.chars[0] < 0x80) text[r][c] = static_cast<char>(cell.chars[0]);
      }
    return text;
  }

  // The cell is drawn in a colour of its own, not the terminal's default foreground.
  bool coloured(int row, int col) const {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell);
    return !VTERM_COLOR_IS_DEFAULT_FG(&cell.fg);
  }

  // Reaps the child when it has ended: its peak memory (KiB) from the system.
  bool reaped(long* maxrss_kib) {
    int status;
    struct rusage ru {};
    if (wait4(pid_, &status, WNOHANG, &ru) != pid_) return false;
    *maxrss_kib = ru.ru_maxrss;
    pid_ = -1;
    return true;
  }

  double elapsed_ms() const { return std::chrono::duration<double, std::milli>(Clock::now() - start_).count(); }

 private:
  static void answer(const char* s, std::size_t len, void* user) {
    auto* self = static_cast<PtyScreen*>(user);
    if (write(self->master_, s, len) < 0) return;
  }

  Options options_;
  Clock::time_point start_;
  pid_t pid_ = -1;
  int master_ = -1;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
};
