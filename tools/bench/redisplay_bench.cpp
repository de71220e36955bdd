// What the redisplay costs on a real terminal: the editor runs with its termcap driver in
// a pseudo-terminal of 120x40, and every byte it writes is counted and rendered by
// libvterm. The editor announces each wait for a key (QUILL_TEST_IDLE), which delimits
// the frames; the marker itself is not counted.
//
//   quill_bench_redisplay [megabytes]     (default 100)
//
// The editor is started the way a shell starts it, by exec, so that start-up includes
// loading the program: the benchmark runs itself again with "--editor".
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/editor.h"
#include "base/globals.h"
#include "platform/keyinput.h"
#include "platform/terminal.h"
#include "pty_screen.h"
#include "text/charset.h"

namespace {

constexpr int ROWS = 40;
constexpr int COLS = 120;
constexpr int FRAME_LIMIT_MS = 120000;  // reading 100 MB is the slow part

using Clock = std::chrono::steady_clock;
using Grid = std::vector<std::string>;

std::string workdir;  // removed on every way out

// A benchmark whose work was not done measured nothing: it stops the run loudly.
[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "FAILED: %s\n", what.c_str());
  std::error_code ec;
  std::filesystem::remove_all(workdir, ec);
  std::exit(1);
}

// Keys as text for a message: control characters in caret form.
std::string printable(const std::string& keys) {
  std::string text;
  for (unsigned char c : keys) {
    if (c < 0x20) text += '^';
    text += static_cast<char>(c < 0x20 ? c ^ 0x40 : c);
  }
  return text.empty() ? "(none)" : text;
}

// LANG=C, or the locale QUILL_BENCH_LANG names (C.UTF-8), for the editor and the terminal.
const char* bench_lang() {
  const char* lang = std::getenv("QUILL_BENCH_LANG");
  return lang != nullptr ? lang : "C";
}
bool bench_utf8() { return std::strstr(bench_lang(), "UTF-8") != nullptr || std::strstr(bench_lang(), "utf8") != nullptr; }

// The child: the editor itself, on the pseudo-terminal.
int (*driver_open)() = nullptr;
int open_smooth() {
  int status = driver_open();
  sscroll = TRUE;  // set after start-up has put the globals to their defaults
  return status;
}

[[noreturn]] void run_editor(const char* dir, const char* file, bool smooth) {
  if (chdir(dir) != 0) _exit(126);
  setenv("HOME", dir, 1);
  setenv("TERM", "xterm-256color", 1);
  setenv("LANG", bench_lang(), 1);
  setenv(IDLE_ENV, "1", 1);
  unsetenv("LINES");
  unsetenv("COLUMNS");
  charset_from_locale();
  use_termcap_terminal();
  use_tty_byte_source();
  if (smooth) {
    driver_open = term.op_open;
    term.op_open = open_smooth;
  }
  std::string prog = "quill";
  std::string name = file;
  std::vector<char*> argv{prog.data(), name.data(), nullptr};
  _exit(quill_main(2, argv.data()));
}

// The editor of this benchmark (run_editor, by exec of this program) on a 120x40 terminal.
class Session {
 public:
  Session(const std::string& dir, const std::string& file, bool smooth)
      : pty_({.rows = ROWS, .cols = COLS, .utf8 = bench_utf8()}, {"/proc/self/exe", "--editor", dir, file, smooth ? "1" : "0"}, [] {}) {}

  // Bytes of the frame that ends with the next idle marker. A frame that does not come
  // in time ends the benchmark: without it there is nothing to measure.
  long frame(const std::string& keys = "") {
    long bytes = next_frame(keys);
    if (bytes < 0)
      fail("no frame within " + std::to_string(FRAME_LIMIT_MS / 1000) + " s after the keys " + printable(keys));
    return bytes;
  }

  double elapsed_ms() const { return pty_.elapsed_ms(); }
  Grid screen() const { return pty_.rows(); }

 private:
  // The bytes up to the next idle marker; -1 when none came in time.
  long next_frame(const std::string& keys) {
    if (!keys.empty() && !pty_.send(keys)) return -1;
    const std::string marker = IDLE_MARKER;
    auto limit = Clock::now() + std::chrono::milliseconds(FRAME_LIMIT_MS);
    while (Clock::now() < limit) {
      auto at = pending_.find(marker);
      if (at != std::string::npos) {
        long bytes = static_cast<long>(at);
        pty_.render(pending_.data(), at);
        pending_.erase(0, at + marker.size());
        return bytes;
      }
      if (!pty_.read_some(100, &pending_)) return -1;
    }
    return -1;
  }

  PtyScreen pty_;
  std::string pending_;
};

long median(std::vector<long> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The number that begins the top row: which line of the file the window shows first.
long top_line_number(const Grid& screen) { return std::atol(screen[0].c_str()); }

// The least any redisplay must send: one byte per cell that changed.
long changed_cells(const Grid& before, const Grid& after) {
  long n = 0;
  for (int r = 0; r < ROWS; ++r)
    for (int c = 0; c < COLS; ++c) n += before[r][c] != after[r][c];
  return n;
}

// Text lines of varied length, like source code or prose, up to the size asked for.
std::string make_big_file(const std::string& dir, long megabytes) {
  std::string path = dir + "/big.txt";
  std::ofstream out(path, std::ios::binary);
  static const char* words[] = {"alpha", "beta", "gamma", "delta", "render", "window", "buffer",
                                "line",  "of",   "the",   "and",   "column", "screen", "update"};
  unsigned seed = 12345;
  long target = megabytes * 1024 * 1024;
  long written = 0;
  std::string line;
  for (long number = 1; written < target; ++number) {
    line = std::to_string(number) + ":";
    seed = seed * 1103515245u + 12345u;
    int count = 2 + static_cast<int>((seed >> 16) % 14);
    for (int i = 0; i < count; ++i) {
      seed = seed * 1103515245u + 12345u;
      line += ' ';
      line += words[(seed >> 16) % std::size(words)];
    }
    line += '\n';
    out << line;
    written += static_cast<long>(line.size());
  }
  return path;
}

// The peers' figures were measured elsewhere, not in this run: they are printed as such.
void report(const char* what, long bytes, long floor, const std::vector<std::pair<const char*, long>>& peers) {
  std::printf("%-22s %8ld bytes   floor %6ld   x%.2f of floor", what, bytes, floor,
              floor > 0 ? static_cast<double>(bytes) / floor : 0.0);
  if (!peers.empty()) std::printf("   measured elsewhere:");
  for (const auto& [name, value] : peers)
    std::printf(" %s %ld (x%.2f)", name, value, static_cast<double>(bytes) / value);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--editor") == 0) run_editor(argv[2], argv[3], argv[4][0] == '1');
  long megabytes = argc > 1 ? std::atol(argv[1]) : 100;
  char tmpl[] = "/tmp/quill-bench-XXXXXX";
  if (mkdtemp(tmpl) == nullptr) return 1;
  std::string dir = tmpl;
  workdir = dir;

  // Start-up to the first screen of an empty file.
  { std::ofstream(dir + "/empty.txt"); }
  std::vector<double> times;
  for (int i = 0; i < 15; ++i) {
    Session s(dir, "empty.txt", false);
    s.frame();
    times.push_back(s.elapsed_ms());
  }
  std::sort(times.begin(), times.end());
  std::printf("start-up, empty file: median %.2f ms, best %.2f ms (peers measured elsewhere 5 ms: x%.2f)\n",
              times[times.size() / 2], times.front(), times[times.size() / 2] / 5.0);

  {
    // A bracketed paste of 1 MB of text lines, from the start marker to the next wait.
    Session s(dir, "empty.txt", false);
    s.frame();
    std::string paste = "\x1b[200~";
    std::string last;
    for (int i = 0; paste.size() < 1024 * 1024; ++i) {
      last = "    pasted line " + std::to_string(i) + " of some text;";
      paste += last + "\n";
    }
    paste += "\x1b[201~";
    auto start = Clock::now();
    s.frame(paste);
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    Grid after = s.screen();
    if (std::none_of(after.begin(), after.end(), [&](const std::string& row) { return row.rfind(last, 0) == 0; }))
      fail("the last pasted line is not on the screen");
    std::printf("paste of 1 MB: %.0f ms (at most 500)\n", ms);
  }

  std::printf("making a %ld MB file...\n", megabytes);
  std::string big = make_big_file(dir, megabytes);

  {
    Session s(dir, "big.txt", false);
    Grid blank(ROWS, std::string(COLS, ' '));
    long first = s.frame();
    double load_ms = s.elapsed_ms();
    Grid first_frame = s.screen();
    if (top_line_number(first_frame) != 1) fail("the first screen does not begin with line 1");
    report("first screen", first, changed_cells(blank, first_frame),
           {{"vim", 7347}, {"emacs", 3128}, {"nano", 3048}});
    std::printf("  (reading the file and the first screen took %.0f ms)\n", load_ms);

    long page = s.frame("\x16");  // ^V
    Grid paged = s.screen();
    if (top_line_number(paged) <= 1) fail("^V did not page down");
    report("page down (^V)", page, changed_cells(first_frame, paged),
           {{"vim", 2462}, {"emacs", 2584}, {"nano", 2708}});

    long moved = s.frame("\x18\x0e");  // ^X^N: the window down one line, the point stays
    if (top_line_number(s.screen()) != top_line_number(paged) + 1) fail("^X^N did not move the window down one line");
    report("window down (^X^N)", moved, changed_cells(paged, s.screen()),
           {{"emacs", 137}, {"nano", 155}, {"vim", 187}});
    // Five more, one after another: what each sends beyond the text of the row it brings.
    std::vector<long> sent, over;
    for (int i = 0; i < 5; ++i) {
      long bytes = s.frame("\x18\x0e");
      std::string row = s.screen()[ROWS - 3];  // the window's last row, above the mode line
      row.erase(row.find_last_not_of(' ') + 1);
      sent.push_back(bytes);
      over.push_back(bytes - static_cast<long>(row.size()));
    }
    std::printf("%-22s %8ld bytes   median of 5, of which %ld bytes beyond the row's text (at most 25)\n",
                "window down, 5 times", median(sent), median(over));
    for (int i = 0; i < 6; ++i) s.frame("\x18\x10");  // and back, so that the point is where the next steps expect it

    // Down to the window's last row, one key at a time; then one more line.
    for (int i = 0; i < ROWS - 3; ++i) s.frame("\x0e");
    Grid bottom = s.screen();
    long scroll = s.frame("\x0e");
    if (top_line_number(s.screen()) <= top_line_number(bottom)) fail("the window did not scroll down");
    report("line down, centring", scroll, changed_cells(bottom, s.screen()),
           {{"emacs", 137}, {"nano", 155}, {"vim", 187}});
  }
  {
    Session s(dir, "big.txt", true);
    s.frame();
    for (int i = 0; i < ROWS - 3; ++i) s.frame("\x0e");
    Grid bottom = s.screen();
    long scroll = s.frame("\x0e");
    if (top_line_number(s.screen()) != top_line_number(bottom) + 1) fail("the window did not scroll by one line");
    report("line down, $sscroll on", scroll, changed_cells(bottom, s.screen()),
           {{"emacs", 137}, {"nano", 155}, {"vim", 187}});
  }

  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return 0;
}
