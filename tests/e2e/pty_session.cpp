/*
 * Runs the editor as a child on a pseudo-terminal and feeds its output to a raw log and to a
 * libvterm screen, so that a test can send keys and look at the result. The constructor starts the
 * child and waits for its first idle marker; typing, mouse reports and resizing each set the
 * marker count to await before they act, then wait for it. Those waits run in wait_until(), which
 * checks a condition and lets pump() read more output or notice the child's end. The screen and
 * the log change only while output is pumped, so they hold still between calls.
 */
#include "e2e/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <termios.h>

namespace {

using Clock = std::chrono::steady_clock;

// When this runs out the constructor returns all the same, with no marker seen, and started()
// stays false.
constexpr int kStartLimitMs = 5000;
// What the editor writes, when QUILL_TEST_IDLE is set, right before it blocks for a key.
constexpr std::string_view kMarker = "\x1b]7777;idle\x07";

// Goes on after a short or interrupted write and gives up silently on other errors. As libvterm's
// output callback it carries the emulator's replies back to the editor; type() uses it for keys.
// user points to the descriptor, so a later change of master_ is seen.
void answer_terminal(const char* bytes, size_t len, void* user) {
  int fd = *static_cast<int*>(user);
  while (len > 0) {
    ssize_t n = write(fd, bytes, len);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    len -= static_cast<size_t>(n);
  }
}

}  // namespace

PtySession::PtySession(PtyOptions options) : options_(std::move(options)) {
  char tmpl[] = "/tmp/quill-e2e-XXXXXX";
  // A directory named in the options may still be in use by another session, so only one made here
  // is removed by the destructor.
  own_dir_ = options_.dir.empty();
  if (!own_dir_)
    dir_ = options_.dir;
  else if (mkdtemp(tmpl) != nullptr)
    dir_ = tmpl;
  else
    return;
  // Written before the fork, so the editor finds them when it starts. In a reused directory a file
  // of the same name is overwritten.
  for (const auto& [name, contents] : options_.files) {
    std::ofstream out(dir_ + "/" + name, std::ios::binary);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  }

  // Everything the child needs is built before fork.
  std::vector<std::string> args{options_.binary};
  args.insert(args.end(), options_.args.begin(), options_.args.end());
  // The environment is built afresh, not inherited, so the settings of whoever runs the tests
  // don't change the result. Without QUILL_TEST_IDLE no marker would come and every wait for idle
  // would time out.
  std::vector<std::string> env{"HOME=" + dir_, "PATH=" + options_.path, "LANG=" + options_.lang, "QUILL_TEST_IDLE=1"};
  if (!options_.lc_all.empty()) env.push_back("LC_ALL=" + options_.lc_all);
  if (!options_.term.empty()) env.push_back("TERM=" + options_.term);
  if (!options_.terminfo.empty()) env.push_back("TERMINFO=" + options_.terminfo);
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
    if (const char* value = getenv(name)) env.push_back(std::string(name) + "=" + value);
  // These point into the strings of args and env, which must not be changed or grown before
  // execve.
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  struct winsize ws {};
  ws.ws_row = static_cast<unsigned short>(options_.rows);
  ws.ws_col = static_cast<unsigned short>(options_.cols);
  int input_slave = -1;
  // Keys then travel over a second terminal, while output and the controlling terminal stay with
  // master_.
  if (options_.separate_input && openpty(&input_master_, &input_slave, nullptr, nullptr, &ws) < 0) return;

  pid_ = forkpty(&master_, nullptr, nullptr, &ws);
  // The child makes only plain system calls up to execve: tests run sessions from several threads,
  // and a lock another thread held at the fork would never be released here. _exit keeps the child
  // from flushing the test's own buffers.
  if (pid_ == 0) {
    if (input_slave >= 0) {
      dup2(input_slave, STDIN_FILENO);
      close(input_slave);
      close(input_master_);
    }
    if (chdir(dir_.c_str()) != 0) _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  if (input_slave >= 0) close(input_slave);
  if (pid_ < 0) return;

  vt_ = vterm_new(options_.rows, options_.cols);
  vterm_set_utf8(vt_, options_.utf8_terminal() ? 1 : 0);
  vts_ = vterm_obtain_screen(vt_);
  vterm_screen_reset(vts_, 1);
  // The emulator keeps the address of master_, so the session must stay where it was built.
  vterm_output_set_callback(vt_, answer_terminal, &master_);

  awaited_ = 1;
  wait_until(kStartLimitMs, &PtySession::idle_after, {});
}

// The child is killed and reaped before its directory goes, so it can't write there during the
// removal. The error code keeps remove_all from throwing out of a destructor.
PtySession::~PtySession() {
  if (pid_ > 0 && !exited_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
  if (input_master_ >= 0) close(input_master_);
  if (vt_ != nullptr) vterm_free(vt_);
  std::error_code ec;
  if (!dir_.empty() && own_dir_) std::filesystem::remove_all(dir_, ec);
}

// The target is set before the bytes go out: with 3 markers seen, it waits for the fourth. One new
// marker is enough, however many keys the bytes hold.
bool PtySession::type(std::string_view bytes, int timeout_ms) {
  if (exited_ || pid_ <= 0) return false;
  awaited_ = markers_.size() + 1;
  int fd = input_master_ >= 0 ? input_master_ : master_;
  answer_terminal(bytes.data(), bytes.size(), &fd);
  return wait_until(timeout_ms, &PtySession::idle_after, {});
}

// libvterm encodes the report in whatever mouse mode the editor has switched on, so its output is
// caught in a string for a moment. With no mode on, the report stays empty and the result is
// false. The usual callback must be back before report goes out of scope. Button 0 only moves.
bool PtySession::mouse(int row, int col, int button, bool pressed, int modifiers, int timeout_ms) {
  if (exited_ || pid_ <= 0) return false;
  std::string report;
  vterm_output_set_callback(
      vt_, [](const char* bytes, size_t len, void* user) { static_cast<std::string*>(user)->append(bytes, len); },
      &report);
  auto mod = static_cast<VTermModifier>(modifiers);
  vterm_mouse_move(vt_, row, col, mod);
  if (button != 0) vterm_mouse_button(vt_, button, pressed, mod);
  vterm_output_set_callback(vt_, answer_terminal, &master_);
  if (report.empty()) return false;
  return type(report, timeout_ms);
}

bool PtySession::wait_for_text(std::string_view text, int timeout_ms) {
  return wait_until(timeout_ms, &PtySession::text_shown, text);
}

bool PtySession::wait_exit(int timeout_ms) { return wait_until(timeout_ms, &PtySession::has_exited, {}); }

// The -1 keeps the destructor from closing the descriptor again.
void PtySession::hang_up_input() {
  if (input_master_ >= 0) close(input_master_);
  input_master_ = -1;
}

// Polls for the child's end by itself, every 10 ms, because pump() needs the master side that is
// closed here.
bool PtySession::close_terminal(int timeout_ms) {
  if (master_ >= 0) close(master_);
  master_ = -1;
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!exited_ && pid_ > 0) {
    int status = 0;
    pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      exited_ = true;
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      break;
    }
    if (Clock::now() > deadline) return false;  // the destructor kills it
    poll(nullptr, 0, 10);
  }
  return exited_;
}

// Once the child is reaped its pid may belong to another process, so nothing is sent after that.
void PtySession::send_signal(int sig) {
  if (pid_ > 0 && !exited_) kill(pid_, sig);
}

bool PtySession::resize(int rows, int cols, int timeout_ms) {
  if (exited_ || pid_ <= 0) return false;
  awaited_ = markers_.size() + 1;
  options_.rows = rows;
  options_.cols = cols;
  // The emulator changes size before the ioctl tells the editor, so that the redraw lands on a
  // screen of the new size.
  vterm_set_size(vt_, rows, cols);
  struct winsize ws {};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  if (ioctl(master_, TIOCSWINSZ, &ws) < 0) return false;
  return wait_until(timeout_ms, &PtySession::idle_after, {});
}

bool PtySession::wait_until(int timeout_ms, bool (PtySession::*done)(std::string_view) const,
                            std::string_view arg) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    // Checked before the child's end, so a condition met by its last output, or has_exited itself,
    // still counts as success.
    if ((this->*done)(arg)) return true;
    if (exited_ || pid_ <= 0) return false;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    // Short slices let a quiet terminal reach reap() often: 120 ms left is waited as 50, 50 and
    // 20.
    pump(static_cast<int>(left < 50 ? left : 50));
  }
}

bool PtySession::pump(int timeout_ms) {
  struct pollfd pfd {master_, POLLIN, 0};
  int ready = poll(&pfd, 1, timeout_ms);
  if (ready <= 0) {
    reap();
    return false;
  }
  char buf[4096];
  ssize_t n = read(master_, buf, sizeof buf);
  if (n <= 0) {
    // Every copy of the terminal is closed: the editor has ended or is ending.
    if (n < 0 && errno == EINTR) return false;
    int status = 0;
    if (waitpid(pid_, &status, 0) == pid_) ended(status);
    return false;
  }
  output_.append(buf, static_cast<size_t>(n));
  vterm_input_write(vt_, buf, static_cast<size_t>(n));
  size_t from = scanned_;
  for (size_t at; (at = output_.find(kMarker, from)) != std::string::npos; from = at + kMarker.size())
    markers_.push_back(at);
  // A marker may be cut between two reads: look at its possible start again next time.
  size_t keep = kMarker.size() - 1;
  // The marker has 12 bytes, so the last 11 may be the start of a cut one: 100 bytes without a
  // marker give 89. If a marker ended at 95, scanning resumes at 95, not 89, and it isn't counted
  // twice.
  scanned_ = output_.size() > from + keep ? output_.size() - keep : from;
  return true;
}

// The editor may end while its output is still unread; only the read of the last byte
// shows it, so a quiet terminal also checks.
void PtySession::reap() {
  if (exited_ || pid_ <= 0) return;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) != pid_) return;
  // Drain what it wrote before it ended.
  char buf[4096];
  // Done before ended() sets exited_, so the final screen is complete when wait_exit() returns.
  for (;;) {
    struct pollfd pfd {master_, POLLIN, 0};
    if (poll(&pfd, 1, 0) <= 0) break;
    ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0) break;
    output_.append(buf, static_cast<size_t>(n));
    vterm_input_write(vt_, buf, static_cast<size_t>(n));
  }
  ended(status);
}

// An exit with status 3 gives status_ 3 and signal_ 0; a death by SIGKILL gives -1 and 9.
void PtySession::ended(int wait_status) {
  exited_ = true;
  status_ = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  signal_ = WIFSIGNALED(wait_status) ? WTERMSIG(wait_status) : 0;
}

// At least, not exactly: one read can bring several markers.
bool PtySession::idle_after(std::string_view) const { return markers_.size() >= awaited_; }
bool PtySession::text_shown(std::string_view text) const { return screen().find(text) != std::string::npos; }
bool PtySession::has_exited(std::string_view) const { return exited_; }

// Stays true after the editor has ended, since markers are never removed.
bool PtySession::started() const { return !markers_.empty(); }
bool PtySession::exited() const { return exited_; }
int PtySession::exit_status() const { return status_; }
int PtySession::exit_signal() const { return signal_; }

// Asks the terminal the editor reads its keys from. Both line mode and echo must be on; one alone
// doesn't count as restored.
bool PtySession::tty_cooked() const {
  struct termios t {};
  if (tcgetattr(input_master_ >= 0 ? input_master_ : master_, &t) < 0) return false;
  return (t.c_lflag & (ICANON | ECHO)) == (ICANON | ECHO);
}

// LC_ALL overrides LANG, as in the locale rules, and an empty one counts as unset.
bool PtyOptions::utf8_terminal() const {
  const std::string& effective = lc_all.empty() ? lang : lc_all;
  return effective.find("UTF-8") != std::string::npos || effective.find("utf8") != std::string::npos;
}

namespace {

// The ranges choose one to four bytes. U+20AC takes three: E2 from the top four bits, then 82 and
// AC with six bits each.
void append_utf8(std::string& text, uint32_t ch) {
  if (ch < 0x80) {
    text.push_back(static_cast<char>(ch));
  } else if (ch < 0x800) {
    text.push_back(static_cast<char>(0xC0 | (ch >> 6)));
    text.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  } else if (ch < 0x10000) {
    text.push_back(static_cast<char>(0xE0 | (ch >> 12)));
    text.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
    text.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  } else {
    text.push_back(static_cast<char>(0xF0 | (ch >> 18)));
    text.push_back(static_cast<char>(0x80 | ((ch >> 12) & 0x3F)));
    text.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
    text.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  }
}

}  // namespace

// Blank cells become spaces, so the row keeps its full width. In UTF-8 a character may take
// several bytes, so byte offsets are columns only as long as the text before them is ASCII.
std::string PtySession::row(int r) const {
  std::string text;
  if (vts_ == nullptr) return text;
  bool utf8 = options_.utf8_terminal();
  for (int c = 0; c < options_.cols; ++c) {
    VTermScreenCell cell;
    vterm_screen_get_cell(vts_, VTermPos{r, c}, &cell);
    uint32_t ch = cell.chars[0];
    // One byte for each column here; a character above 255 has no such byte and becomes '?'.
    if (!utf8) {
      text.push_back(ch == 0 ? ' ' : ch < 256 ? static_cast<char>(ch) : '?');
      continue;
    }
    if (ch == 0) text.push_back(' ');
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) append_utf8(text, cell.chars[i]);
    if (cell.width == 2) ++c;  // its right half holds nothing of its own
  }
  return text;
}

// wait_for_text() searches this string, so text that runs over the end of a row isn't found: the
// bars and the line end come between.
std::string PtySession::screen() const {
  std::string all;
  for (int r = 0; r < options_.rows; ++r) all += "|" + row(r) + "|\n";
  return all;
}

bool PtySession::reverse_at(int r, int c) const {
  VTermScreenCell cell;
  vterm_screen_get_cell(vts_, VTermPos{r, c}, &cell);
  return cell.attrs.reverse != 0;
}

// Gives the palette index, -1 for the default colour or -2 for a direct RGB one.
int PtySession::fore_at(int r, int c) const {
  VTermScreenCell cell;
  vterm_screen_get_cell(vts_, VTermPos{r, c}, &cell);
  if (VTERM_COLOR_IS_DEFAULT_FG(&cell.fg)) return -1;
  return VTERM_COLOR_IS_INDEXED(&cell.fg) ? cell.fg.indexed.idx : -2;
}

int PtySession::cursor_row() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row;
}

int PtySession::cursor_col() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col;
}

const std::string& PtySession::output() const { return output_; }

// With markers at 40 and 90 the frame starts at 40 + 12 = 52 and has 38 bytes. Fewer than two
// markers give an empty string.
std::string PtySession::last_frame() const {
  size_t n = markers_.size();
  if (n < 2) return "";
  size_t from = markers_[n - 2] + kMarker.size();
  return output_.substr(from, markers_[n - 1] - from);
}

const std::string& PtySession::dir() const { return dir_; }
