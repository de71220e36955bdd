// The smoke test inside tmux, a real terminal that users run the editor in: the screen
// is read back with capture-pane, and each step waits until the expected screen shows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/scoped_fs.h"

namespace {

using Clock = std::chrono::steady_clock;

// Returns what the command prints, read to its end. Error output and exit status are dropped, so a
// failed command mostly shows as an empty string and callers must judge by the text.
std::string run(const std::string& command) {
  std::string out;
  FILE* p = popen((command + " 2>/dev/null").c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

// Makes one shell word: a quote inside closes the string, adds an escaped quote and opens it
// again, so it's becomes 'it'\''s'.
std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

class Tmux {
 public:
  // A server of its own each time: the last one may still be ending.
  Tmux(const std::string& dir, const std::string& command)
      : server_("quill-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++servers_started)) {
    tmux("new-session -d -s smoke -x 80 -y 24 -c " + quoted(dir) + " " + quoted(command));
  }
  ~Tmux() { tmux("kill-server"); }

  std::string tmux(const std::string& args) const {
    return run("tmux -L " + server_ + " -f /dev/null " + args);
  }
  void keys(const std::string& args) const { tmux("send-keys -t smoke " + args); }
  // tmux leaves out trailing blanks, so rows compare without padding. The result is empty once the
  // session is gone, so check its size before indexing.
  std::vector<std::string> screen() const {
    std::vector<std::string> rows;
    std::istringstream in(tmux("capture-pane -p -t smoke"));
    for (std::string line; std::getline(in, line);) rows.push_back(line);
    return rows;
  }
  std::string text() const {
    std::string all;
    for (const auto& r : screen()) all += "|" + r + "\n";
    return all;
  }
  // run() gives back no exit status, so the echo turns success into text.
  bool alive() const { return tmux("has-session -t smoke >/dev/null 2>&1 && echo running") == "running\n"; }

  // Polls the pane until `done` holds for its rows; false after the time limit.
  template <typename Pred>
  bool wait_for(Pred done, int timeout_ms = 5000) const {
    auto limit = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (Clock::now() < limit) {
      if (done(screen())) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  bool wait_row(int r, const std::string& start, int timeout_ms = 5000) const {
    return wait_for([&](const std::vector<std::string>& rows) {
      return static_cast<int>(rows.size()) > r && rows[r].compare(0, start.size(), start) == 0;
    }, timeout_ms);
  }

 private:
  static inline int servers_started = 0;
  std::string server_;
};

bool is_mode_line(const std::string& row) { return row.find("LoomWriter 4.00") != std::string::npos; }

bool have_tmux() { return run("tmux -V").rfind("tmux", 0) == 0; }

// A directory holding notes.txt with `text`, and the editor on it in tmux under `term`.
struct Editing {
  Editing(const std::string& term, const std::string& text)
      : tmp("tmux"), t(tmp.path(), start_command(tmp.path(), term, text)) {}
  static std::string start_command(const std::string& dir, const std::string& term, const std::string& text) {
    std::ofstream(dir + "/notes.txt") << text;
    return "env TERM=" + term + " HOME=" + dir + " " + QUILL_BINARY + " notes.txt";
  }
  std::string cursor() const { return t.tmux("display-message -p -t smoke '#{cursor_x},#{cursor_y}'"); }
  bool wait_cursor(const std::string& at) const {
    return t.wait_for([&](const auto&) { return cursor() == at + "\n"; });
  }
  bool wait_message(const std::string& text) const { return t.wait_row(23, text); }
  std::string saved() {
    t.keys("C-x C-s C-x C-c");
    t.wait_for([&](const auto&) { return !t.alive(); });
    std::ifstream in(tmp.path() + "/notes.txt");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  TempDir tmp;
  Tmux t;
};

const std::string NOTES = "alpha beta\n\ngamma delta\n";

// Each key as tmux sends it moves as its command does, or is refused with the message;
// between refusals a motion clears the message, so that each refusal is seen anew.
TEST(Tmux, ModifiedKeysMoveOrAreRefusedUnderEachTerminalType) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed (./test installs it)";
  const struct {
    const char* key;
    const char* cursor;  // x,y after it; null: refused
  } steps[] = {
      {"C-Right", "6,0"}, {"S-Right", nullptr}, {"C-Left", "0,0"}, {"M-Up", nullptr},
      {"End", "0,3"},     {"Home", "0,0"},      {"C-NPage", "10,0"}, {"C-DC", nullptr},
      {"C-PPage", "0,0"}, {"C-F5", nullptr},    {"Right", "1,0"},  {"C-Up", nullptr},
      {"Left", "0,0"},    {"S-F3", nullptr},    {"Down", "0,1"},
      // Some descriptions name Shift+Up and Shift+Down as their scroll keys.
      {"S-Up", nullptr},  {"Up", "0,0"},        {"S-Down", nullptr},
  };
  for (const char* term : {"xterm-256color", "tmux-256color", "screen"}) {
    SCOPED_TRACE(term);
    Editing e(term, NOTES);
    ASSERT_TRUE(e.t.wait_row(22, "==== LoomWriter 4.00 () == notes.txt")) << e.t.text();
    for (const auto& step : steps) {
      e.t.keys(step.key);
      if (step.cursor != nullptr)
        EXPECT_TRUE(e.wait_cursor(step.cursor)) << step.key << " at " << e.cursor() << e.t.text();
      else
        EXPECT_TRUE(e.wait_message("[Key not bound]")) << step.key << e.t.text();
    }
    EXPECT_EQ(e.saved(), NOTES) << "no key typed text";
  }
}

// 30 rows to 15 with two windows and a search prompt open: both windows stay, with six
// text rows each, and the prompt is whole; growing back keeps them.
TEST(Tmux, ShrinkingKeepsBothWindowsAndThePrompt) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed (./test installs it)";
  std::string lines;
  for (int i = 1; i <= 60; ++i) lines += "line " + std::to_string(i) + "\n";
  Editing e("tmux-256color", lines);
  e.t.tmux("resize-window -t smoke -x 80 -y 30");
  ASSERT_TRUE(e.t.wait_row(28, "==== LoomWriter 4.00 () == notes.txt")) << e.t.text();
  e.t.keys("C-x 2 C-x = C-s");
  e.t.keys("-l abc");
  ASSERT_TRUE(e.t.wait_row(29, "Search <META>: abc")) << e.t.text();
  auto modes_at = [](const std::vector<int>& rows_wanted) {
    return [=](const std::vector<std::string>& rows) {
      for (int r : rows_wanted)
        if (static_cast<int>(rows.size()) <= r || !is_mode_line(rows[r])) return false;
      return true;
    };
  };
  e.t.tmux("resize-window -t smoke -x 80 -y 15");
  ASSERT_TRUE(e.t.wait_for(modes_at({6, 13}))) << e.t.text();
  auto small = e.t.screen();
  EXPECT_EQ(small[0], "line 1");
  EXPECT_EQ(small[7], "line 1") << "the lower window stays";
  EXPECT_EQ(small[14], "Search <META>: abc") << "nothing of the older message";
  e.t.tmux("resize-window -t smoke -x 80 -y 30");
  ASSERT_TRUE(e.t.wait_for(modes_at({6, 28}))) << e.t.text();
  EXPECT_EQ(e.t.screen()[29], "Search <META>: abc");
  e.t.keys("C-g");
}

// ESC, a gap, then a click, a paste or Up: the click and the paste come whole, as
// without the ESC, and Up after the meta prefix is one refused key; no sequence text.
TEST(Tmux, EscapeBeforeASequenceLeavesNoText) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed (./test installs it)";
  for (int gap_ms : {50, 200, 400}) {
    SCOPED_TRACE(std::to_string(gap_ms) + " ms");
    Editing e("xterm-256color", NOTES);
    ASSERT_TRUE(e.t.wait_row(22, "==== LoomWriter 4.00 () == notes.txt")) << e.t.text();
    auto after_escape = [&](const std::string& hex) {
      e.t.keys("-H 1b");
      std::this_thread::sleep_for(std::chrono::milliseconds(gap_ms));  // the gap under test, not a wait
      e.t.keys("-H " + hex);
    };
    after_escape("1b 5b 3c 30 3b 37 3b 31 4d 1b 5b 3c 30 3b 37 3b 31 6d");  // a click at column 7, row 1
    EXPECT_TRUE(e.wait_cursor("6,0")) << e.cursor() << e.t.text();
    after_escape("1b 5b 32 30 30 7e 58 59 1b 5b 32 30 31 7e");  // a paste of "XY"
    EXPECT_TRUE(e.t.wait_row(0, "alpha XYbeta")) << e.t.text();
    after_escape("1b 4f 41");  // Up
    EXPECT_TRUE(e.wait_message("[Key not bound]")) << e.t.text();
    EXPECT_EQ(e.saved(), "alpha XYbeta\n\ngamma delta\n");
  }
}

TEST(Tmux, StartTypeSplitScrollPageResizePasteSaveAndExit) {
  if (run("tmux -V").rfind("tmux", 0) != 0) GTEST_SKIP() << "tmux is not installed (./test installs it)";
  TempDir tmp("tmux");
  ASSERT_FALSE(tmp.path().empty());
  const std::string& dir = tmp.path();
  {
    std::ofstream out(dir + "/notes.txt");
    for (int i = 1; i <= 100; ++i) out << "line " << i << "\n";
  }
  Tmux t(dir, "env HOME=" + dir + " " + QUILL_BINARY + " notes.txt");
  ASSERT_TRUE(t.wait_row(22, "==== LoomWriter 4.00 () == notes.txt")) << t.text();

  t.keys("-l 'hello '");
  ASSERT_TRUE(t.wait_row(0, "hello line 1")) << t.text();

  t.keys("C-x 2");  // two windows, the upper one current
  ASSERT_TRUE(t.wait_for([](const auto& rows) { return rows.size() > 22 && is_mode_line(rows[10]) && is_mode_line(rows[22]); }))
      << t.text();
  t.keys("C-x C-n");  // the upper window one line down
  ASSERT_TRUE(t.wait_row(0, "line 2")) << t.text();
  EXPECT_EQ(t.screen()[11], "hello line 1") << "the lower window stays";

  t.keys("C-v");  // a page down in the upper window
  // Its first and last rows: the rows between are drawn by then, in either order.
  ASSERT_TRUE(t.wait_row(0, "line 10") && t.wait_row(9, "line 19")) << t.text();
  auto paged = t.screen();
  for (int r = 0; r < 10; ++r) EXPECT_EQ(paged[r], "line " + std::to_string(10 + r)) << t.text();
  EXPECT_TRUE(is_mode_line(paged[10])) << t.text();
  EXPECT_EQ(paged[11], "hello line 1");

  t.tmux("resize-window -t smoke -x 100 -y 30");
  ASSERT_TRUE(t.wait_for([](const auto& rows) { return rows.size() == 30 && is_mode_line(rows[28]); })) << t.text();
  auto grown = t.screen();
  EXPECT_EQ(grown[0], "line 10") << t.text();
  EXPECT_TRUE(is_mode_line(grown[10]));
  EXPECT_EQ(grown[27], "line 17") << "the lower window took the new rows\n" << t.text();

  t.keys("C-x o 'M-<'");  // the lower window, at the start of the buffer
  t.tmux("set-buffer -b quill 'pasted {\n\tx(); }'");
  t.tmux("paste-buffer -p -d -b quill -t smoke");
  ASSERT_TRUE(t.wait_row(12, "        x(); }hello line 1")) << t.text();
  EXPECT_EQ(t.screen()[11], "pasted {") << "the paste is not indented or run as keys";

  t.keys("C-x C-s");
  t.keys("C-x C-c");
  ASSERT_TRUE(t.wait_for([&](const auto&) { return !t.alive(); })) << t.text();
  std::ifstream in(dir + "/notes.txt");
  std::string first, second, third;
  std::getline(in, first);
  std::getline(in, second);
  std::getline(in, third);
  EXPECT_EQ(first, "pasted {");
  EXPECT_EQ(second, "\tx(); }hello line 1");
  EXPECT_EQ(third, "line 2");
}

// The editor started from a shell's screen that shows "shell text"; "editor gone" follows
// it there once the editor has ended.
struct FromAShell {
  FromAShell(const std::string& term) : tmp("tmux"), t(tmp.path(), command(term)) {}
  std::string command(const std::string& term) const {
    std::ofstream(tmp.path() + "/notes.txt") << NOTES;
    std::string editor = "TERM=" + term + " HOME=" + tmp.path() + " " + QUILL_BINARY + " notes.txt";
    return "sh -c " + quoted("echo shell text; " + editor + "; echo editor gone; sleep 60");
  }
  bool wait_text(const std::string& text) const {
    return t.wait_for([&](const auto& rows) {
      for (const auto& r : rows)
        if (r.find(text) != std::string::npos) return true;
      return false;
    });
  }
  bool shows_editor() const {
    for (const auto& r : t.screen())
      if (is_mode_line(r)) return true;
    return false;
  }
  TempDir tmp;
  Tmux t;
};

// tmux clears its screen on the soft reset that xterm's initialisation string begins
// with: sent before the alternate screen, it would wipe the shell's screen for good.
TEST(Tmux, TheShellsScreenComesBackAfterTheEditor) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed (./test installs it)";
  for (const char* term : {"xterm-256color", "tmux-256color", "screen"}) {
    SCOPED_TRACE(term);
    FromAShell sh(term);
    ASSERT_TRUE(sh.wait_text("LoomWriter 4.00")) << sh.t.text();
    sh.t.keys("C-x C-c");
    ASSERT_TRUE(sh.wait_text("editor gone")) << term << "\n" << sh.t.text();
    EXPECT_EQ(sh.t.screen()[0], "shell text") << term << "\n" << sh.t.text();
  }
}

// While a shell command's output waits for a key, the editor is off the alternate
// screen: a resize then may not draw the editor over the output and the shell's screen.
TEST(Tmux, AResizeDuringTheEndWaitIsTakenBackOnTheEditorsScreen) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed (./test installs it)";
  FromAShell sh("xterm-256color");
  ASSERT_TRUE(sh.wait_text("LoomWriter 4.00")) << sh.t.text();
  sh.t.keys("C-x ! 'echo command output' Enter");
  ASSERT_TRUE(sh.wait_text("[End]")) << sh.t.text();
  sh.t.tmux("resize-window -t smoke -x 70 -y 20");
  ASSERT_TRUE(sh.t.wait_for([](const auto& rows) { return rows.size() == 20; })) << sh.t.text();
  EXPECT_TRUE(sh.wait_text("command output")) << sh.t.text();
  EXPECT_FALSE(sh.shows_editor()) << sh.t.text();
  sh.t.keys("x");
  ASSERT_TRUE(sh.t.wait_for([](const auto& rows) { return rows.size() == 20 && is_mode_line(rows[18]); }))
      << "the editor fits the new size\n" << sh.t.text();
  sh.t.keys("C-x C-c");
  ASSERT_TRUE(sh.wait_text("editor gone")) << sh.t.text();
  EXPECT_FALSE(sh.shows_editor()) << sh.t.text();
  EXPECT_TRUE(sh.wait_text("command output")) << sh.t.text();
}

}  // namespace
