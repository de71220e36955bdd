// Random insertions, deletions, splits and joins on the line ring against a plain string
// model in which every line, the last one included, ends in '\n' and the end of the buffer
// (the header line) is the string's end.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "base/globals.h"
#include "text/killring.h"
#include "text/line.h"
#include "text_fixture.h"

using namespace text_test;

namespace {

struct Model {
  std::string s;
  std::size_t point = 0;

  // The last line is not empty and the point stands at its end, before the final '\n'.
  bool at_final_break(std::size_t at) const {
    return at + 1 == s.size() && at > 0 && s[at - 1] != '\n';
  }

  void insert(int n, char c) {
    // The header holds no text, so inserting there makes a new line: "a\n" with the point at 2 and
    // one 'b' becomes "a\nb\n" with the point at 3.
    if (point == s.size()) {
      s += std::string(n, c) + "\n";
      point = s.size() - 1;
    } else {
      s.insert(point, n, c);
      point += n;
    }
  }
  void newline() {
    // This holds at the header too: the new empty line goes above it and the point is again
    // s.size().
    s.insert(point, 1, '\n');
    ++point;
  }
  // Returns the status and appends what went to the kill ring.
  int erase(long n, std::string& killed) {
    for (; n > 0; --n) {
      // Reachable after some progress as well: on the empty last line of "a\n\n", n = 2 removes
      // that line, then fails at the header, and the removal stands.
      if (point == s.size()) return FALSE;
      if (at_final_break(point)) return TRUE;
      killed += s[point] == '\n' ? '\r' : s[point];
      s.erase(point, 1);
    }
    for (; n < 0; ++n) {
      if (point == 0) return FALSE;
      --point;
      // Stepping back from the header onto this break uses up one count but erases nothing: "ab\n"
      // from 3 with n = -2 loses only the 'b'.
      if (at_final_break(point)) continue;
      killed.insert(killed.begin(), s[point] == '\n' ? '\r' : s[point]);
      s.erase(point, 1);
    }
    return TRUE;
  }
  void join() {
    if (point == s.size()) return;
    std::size_t eol = s.find('\n', point);
    // An empty last line is removed by a join and the point drops to the header; a last line with
    // text has nothing to join and stays.
    bool empty_last = eol + 1 == s.size() && (eol == 0 || s[eol - 1] == '\n');
    if (eol + 1 == s.size() && !empty_last) return;
    s.erase(eol, 1);
    if (empty_last) point = s.size();
  }
};

std::string buffer_as_model() {
  std::string s;
  for (Line* lp = curbp->first(); lp != curbp->header; lp = lp->next) s += text_of(lp) + "\n";
  return s;
}

std::size_t point_as_index() {
  std::size_t at = 0;
  for (Line* lp = curbp->first(); lp != curwp->point_line; lp = lp->next) at += lp->used + 1;
  return at + curwp->point_offset;
}

// Puts a window's position at a model index.
void place(Line*& line, int32_t& offset, std::size_t at) {
  Line* lp = curbp->first();
  while (lp != curbp->header && at > static_cast<std::size_t>(lp->used)) {
    at -= lp->used + 1;
    lp = lp->next;
  }
  line = lp;
  offset = static_cast<int32_t>(at);
}

TEST(LineRing, RandomOperationsMatchAStringModel) {
  EditorHarness ed;
  make_empty();
  Window* other = other_screen_window();
  // The fixed seed repeats the same sequence on each run, so a failing step can be reproduced.
  std::mt19937 rng(20240611);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const char alphabet[] = {'a', 'b', '\t', '\0', '\xFF', '\r', ' '};
  Model model;

  for (int step = 0; step < 4000; ++step) {
    int op = pick(10);
    std::string killed, expect_killed;
    int status = TRUE, expect = TRUE;
    const char* what = "";
    // Kills append to the current slot, so it is emptied to compare this step's text alone.
    kdelete();
    if (op < 3) {
      what = "insert";
      int n = 1 + pick(pick(4) == 0 ? 40 : 3);
      char c = alphabet[pick(sizeof alphabet)];
      // The cast passes '\xFF' as 255 instead of a negative value where char is signed.
      status = linsert(n, static_cast<unsigned char>(c));
      model.insert(n, c);
    } else if (op == 3) {
      what = "newline";
      status = lnewline();
      model.newline();
    } else if (op < 6) {
      what = "delete";
      long n = 1 + pick(pick(3) == 0 ? 30 : 3);
      if (pick(2)) n = -n;
      int kflag = pick(2);
      status = ldelete(n, kflag);
      expect = model.erase(n, expect_killed);
      if (kflag) for_each_killed(kill_index, [&](int c) { killed.push_back(static_cast<char>(c)); });
      else expect_killed.clear();
    } else if (op == 6) {
      what = "join";
      status = ldelnewline();
      model.join();
    } else if (op == 7) {
      what = "move";
      model.point = static_cast<std::size_t>(pick(static_cast<int>(model.s.size()) + 1));
      place(curwp->point_line, curwp->point_offset, model.point);
    } else {
      // The model does not follow these positions; they make later edits run with marks and a
      // second window at arbitrary places, the header included.
      what = "place other positions";
      int size = static_cast<int>(model.s.size()) + 1;
      place(other->point_line, other->point_offset, static_cast<std::size_t>(pick(size)));
      for (Window* wp : {curwp, other}) {
        int m = pick(MARK_COUNT);
        place(wp->mark_line[m], wp->mark_offset[m], static_cast<std::size_t>(pick(size)));
      }
    }
    SCOPED_TRACE(std::string("step ") + std::to_string(step) + ": " + what);
    ASSERT_EQ(status, expect);
    ASSERT_EQ(buffer_as_model(), model.s);
    ASSERT_EQ(point_as_index(), model.point);
    ASSERT_EQ(killed, expect_killed);
    ASSERT_TRUE(ring_sound());
  }
}

}  // namespace
