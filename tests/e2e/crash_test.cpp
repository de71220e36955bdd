// The real binary killed: a fatal signal saves the work; a SIGKILL at any moment loses at
// most the last two seconds, which the journal gives back.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/pty_session.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

PtyOptions editing_notes() {
  PtyOptions o;
  o.files = {{"notes.txt", "original text of the notes\nsecond line\n"}};
  o.args = {"notes.txt"};
  return o;
}

TEST(FatalSignal, SegmentationFaultSavesTheChangedBufferAndRestoresTheTerminal) {
  PtySession s(editing_notes());
  ASSERT_TRUE(s.started()) << s.output();
  ASSERT_TRUE(s.type("more "));
  s.send_signal(SIGSEGV);
  ASSERT_TRUE(s.wait_exit());
  EXPECT_EQ(s.exit_signal(), SIGSEGV) << "ends by the signal's own action";
  EXPECT_TRUE(s.tty_cooked());
  EXPECT_EQ(slurp(s.dir() + "/notes.txt.save"), "more original text of the notes\nsecond line\n");
}

// Once a child gave the terminal back, SIGQUIT is fatal again, and saves.
TEST(FatalSignal, QuitAfterAChildRanSavesTheWork) {
  PtySession s(editing_notes());
  ASSERT_TRUE(s.started()) << s.output();
  ASSERT_TRUE(s.type("\x18!echo ran\r"));
  EXPECT_TRUE(s.wait_for_text("[End]")) << s.screen();
  ASSERT_TRUE(s.type("x"));
  ASSERT_TRUE(s.type("y"));
  s.send_signal(SIGQUIT);
  ASSERT_TRUE(s.wait_exit());
  EXPECT_EQ(s.exit_signal(), SIGQUIT);
  EXPECT_EQ(slurp(s.dir() + "/notes.txt.save"), "yoriginal text of the notes\nsecond line\n");
}

// The keys of a scripted session, one editor step each: typing, kill and yank, undo,
// replace and fill.
const std::vector<std::string> script = {
    "a", "b", "c", " ", "\x01", "\x0b", "\x19", "\x19", "\x1f", "x", "y",
    "\x1bR", "o\x1b", "0\x1b", "\x1bQ", "\x10", "z", "\x08", "\r", "q",
};

std::string text_rows(const PtySession& s) {
  std::string rows;
  for (int r = 0; r < 22; ++r) rows += s.row(r) + "\n";
  return rows;
}

struct Outcome {
  bool ok = true;
  std::string why;
};

// One session killed at a random moment, then recovered with -R: the text is one the
// buffer had no more than two seconds before the kill.
Outcome kill_and_recover(unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> kill_after(0.05, 2.6), gap(0.0, 0.08);
  PtySession s(editing_notes());
  if (!s.started()) return {false, "did not start"};
  struct State {
    Clock::time_point from;
    std::string text;
  };
  std::vector<State> history{{Clock::now(), text_rows(s)}};
  Clock::time_point kill_at = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                 std::chrono::duration<double>(kill_after(rng)));
  for (std::size_t step = 0;; ++step) {
    // Now and then a pause long enough for the flush of an idle editor.
    double pause = rng() % 10 == 0 ? 1.1 : gap(rng);
    Clock::time_point next = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(pause));
    if (next >= kill_at) break;
    std::this_thread::sleep_until(next);  // the pace of a typist, not a wait for the editor
    if (!s.type(script[step % script.size()], 5000)) return {false, "no idle after a key\n" + s.screen()};
    history.push_back({Clock::now(), text_rows(s)});
  }
  std::this_thread::sleep_until(kill_at);
  s.send_signal(SIGKILL);
  Clock::time_point killed = Clock::now();
  if (!s.wait_exit(5000)) return {false, "not killed"};

  // The recovering editor runs where the killed one did: its HOME holds the journal.
  PtyOptions again;
  again.dir = s.dir();
  again.args = {"-R", "notes.txt"};
  PtySession r(again);
  if (!r.started()) return {false, "recovery did not start\n" + r.output()};
  std::string recovered = text_rows(r);
  for (std::size_t i = 0; i < history.size(); ++i) {
    if (history[i].text != recovered) continue;
    // The state lasted until the next step: it must reach into the last two seconds.
    Clock::time_point until = i + 1 < history.size() ? history[i + 1].from : killed;
    if (killed - until <= std::chrono::milliseconds(2100)) return {};
  }
  return {false, "recovered a text older than two seconds or never shown:\n" + r.screen() + "\nlast shown:\n" +
                     history.back().text};
}

TEST(CrashJournal, ASigkillAtAHundredRandomMomentsLosesAtMostTwoSeconds) {
  constexpr int kills = 100, threads = 10;
  std::vector<Outcome> outcomes(kills);
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&, t] {
      for (int k = t; k < kills; k += threads) outcomes[k] = kill_and_recover(20u + static_cast<unsigned>(k));
    });
  for (std::thread& th : pool) th.join();
  for (int k = 0; k < kills; ++k) EXPECT_TRUE(outcomes[k].ok) << "kill " << k << ": " << outcomes[k].why;
}

}  // namespace
