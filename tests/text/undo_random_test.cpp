// Random editing commands, kills, yanks, narrowing, widening and undo through the real
// command loop, against a plain string model of the whole text. Every line of the model,
// the last one included, ends in '\n'; the narrowed text is the middle of three parts.
// Undo must bring back the text as it was before each command, as long as no narrowing or
// widening came in between; after those it may restore other places, but every window's
// point and marks stay inside their lines.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "command_keys.h"
#include "base/globals.h"
#include "support/editor_harness.h"
#include "text/undo.h"
#include "text_fixture.h"

using namespace keys;

namespace {

struct Model {
  std::string top, text, bottom;  // text: what the ring holds
  std::size_t point = 0;          // in text; text.size() is the end of the buffer
  std::string ring;               // the current kill-ring entry, line ends as '\n'
  bool narrowed = false;

  std::string whole() const { return top + text + bottom; }

  // The last line is not empty and `at` is its end, before the final '\n'.
  bool at_final_break(std::size_t at) const {
    return at + 1 == text.size() && at > 0 && text[at - 1] != '\n';
  }
  void insert(char c) {
    if (c == '\n') {
      text.insert(point++, 1, '\n');
    } else if (point == text.size()) {  // at the end of the buffer a line is made
      text += std::string(1, c) + "\n";
      point = text.size() - 1;
    } else {
      text.insert(point++, 1, c);
    }
  }
  // Forward deletion of n characters; what went is appended to `gone`.
  void erase(long n, std::string* gone) {
    for (; n > 0; --n) {
      if (point == text.size() || at_final_break(point)) return;
      if (gone) gone->push_back(text[point]);
      text.erase(point, 1);
    }
  }
  std::size_t line_start(std::size_t at) const {
    return at == 0 ? 0 : text.rfind('\n', at - 1) == std::string::npos ? 0 : text.rfind('\n', at - 1) + 1;
  }
  std::size_t line_end(std::size_t at) const { return text.find('\n', at); }
};

std::size_t point_index() {
  std::size_t at = 0;
  for (Line* lp = curbp->first(); lp != curwp->point_line; lp = lp->next) at += lp->used + 1;
  return at + curwp->point_offset;
}

void place_mark(std::size_t at) {
  Line* lp = curbp->first();
  while (lp != curbp->header && at > static_cast<std::size_t>(lp->used)) {
    at -= lp->used + 1;
    lp = lp->next;
  }
  curwp->mark_line[0] = lp;
  curwp->mark_offset[0] = static_cast<int32_t>(lp == curbp->header ? 0 : at);
}

void resync(Model& m) {
  m.top = file_text(curbp->narrow_top, nullptr);
  m.text = ring_text();
  m.bottom = file_text(curbp->narrow_bottom, nullptr);
}

class UndoRandom : public ::testing::TestWithParam<unsigned> {};

TEST_P(UndoRandom, MatchesAStringModel) {
  EditorHarness ed;
  bind_defaults();
  EditorHarness::set_text("|one two\n\nthree\tfour\nfive");
  Window* other = text_test::other_screen_window();
  other->mark_line[3] = curbp->first()->next;
  std::mt19937 rng(GetParam());
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  Model m;
  resync(m);
  // The whole text when each command boundary was written, newest last. A key bound to a
  // command writes a boundary unless the newest record is one already; self-inserted
  // characters write none and so join the group of the command before them.
  std::vector<std::string> before;
  bool appending = false;           // the last command was a kill

  for (int step = 0; step < 1500; ++step) {
    m.point = point_index();
    std::string was = m.whole();
    bool boundary_on_top = curbp->undo_list != nullptr && curbp->undo_list->kind == UNDO_CMND;
    int op = pick(100);
    std::string keys, what;
    bool kill = false, undoing = false;
    if (op < 25) {
      char c = "abxyz 0"[pick(7)];
      keys = std::string(1, c), what = "type";
      m.insert(c);
    } else if (op < 28) {
      char c = pick(2) ? '\r' : '\xff';  // a CR in a line is a character like any other
      keys = "\x11" + std::string(1, c == '\r' ? '\x0d' : c), what = "quote";
      m.insert(c);
    } else if (op < 32) {
      keys = "\r", what = "newline";
      m.insert('\n');
    } else if (op < 39) {
      keys = "\x04", what = "delete-next";
      m.erase(1, nullptr);
    } else if (op < 46) {
      keys = "\x08", what = "delete-previous";
      if (m.point > 0) {
        --m.point;
        m.erase(1, nullptr);
      }
    } else if (op < 54) {
      keys = KILL_LINE, what = "kill-to-end-of-line", kill = true;
      if (!appending) m.ring.clear();
      if (m.point < m.text.size()) m.erase(m.point == m.line_end(m.point) ? 1 : m.line_end(m.point) - m.point, &m.ring);
    } else if (op < 60) {
      keys = YANK, what = "yank";
      for (char c : m.ring) m.insert(c == '\r' ? '\n' : c);  // the ring keeps no other CR
    } else if (op < 80) {
      const char* motions[] = {"\x06", "\x02", "\x0e", "\x10", "\x01", "\x05", "\x1b<", "\x1b>"};
      keys = motions[pick(8)], what = "motion";
    } else if (op < 84) {
      keys = NARROW, what = "narrow";
      std::size_t mark = static_cast<std::size_t>(pick(static_cast<int>(m.text.size()) + 1));
      place_mark(mark);
      mark = std::min(mark, m.text.size());
      std::size_t lo = std::min(m.point, mark), hi = std::max(m.point, mark);
      std::size_t first = m.line_start(lo);
      std::size_t first_end = m.line_end(first);
      bool within_one_line = first_end == std::string::npos || hi <= first_end;
      if (!m.narrowed && !within_one_line) {
        std::size_t cut = hi == m.text.size() ? hi : m.line_start(hi);
        m.top += m.text.substr(0, first);
        m.bottom = m.text.substr(cut) + m.bottom;
        m.text = m.text.substr(first, cut - first);
        m.narrowed = true;
        before.clear();  // older records now name other lines
      }
    } else if (op < 88) {
      keys = WIDEN, what = "widen";
      if (m.narrowed) {
        m.text = m.whole();
        m.top.clear();
        m.bottom.clear();
        m.narrowed = false;
        before.clear();
      }
    } else {
      keys = UNDO, what = "undo", undoing = true;
    }
    if (what != "type" && !boundary_on_top) before.push_back(was);
    ed.type(keys);
    SCOPED_TRACE("step " + std::to_string(step) + ": " + what);
    ASSERT_TRUE(text_test::ring_sound());
    if (undoing) {
      // Undo takes the boundary on top and everything down to the next boundary.
      if (!before.empty()) before.pop_back();
      if (!before.empty()) {
        ASSERT_EQ(whole_text(), before.back());
      }
      resync(m);  // with no history known the undo may have gone anywhere
    } else {
      ASSERT_EQ(whole_text(), m.whole());
      ASSERT_EQ(ring_text(), m.text);
    }
    if (kill) {
      std::string expected = m.ring;
      for (char& c : expected) c = c == '\n' ? '\r' : c;
      ASSERT_EQ(killed(), expected);
    }
    appending = kill;
  }
}

// Random commands with runs of undo and redo between them: each redo must bring back the
// text the matching undo left, and the buffer may show itself unchanged only when its
// text is that of its file, which is saved now and then.
TEST_P(UndoRandom, RedoRetracesTheUndosAndTheFlagNeverLies) {
  std::string path = temp_file("redo-random-" + std::to_string(GetParam()), "one two\n\nthree\tfour\nfive\n");
  EditorHarness ed(HarnessOptions{.args = {path}});
  bind_defaults();
  std::mt19937 rng(GetParam());
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const std::string edits[] = {"a", "xy", "\r", "\x04", "\x08", KILL_LINE, YANK, ESC + "3\x04", UPPER_REGION,
                               "\x14", ESC + "ro" + ESC + "0" + ESC};
  const std::string motions[] = {"\x06", "\x02", "\x0e", "\x10", "\x01", "\x05", ESC + "<", ESC + ">", SET_MARK};
  std::string saved = whole_text();
  std::vector<std::string> undone;  // the text before each undo of the current run
  for (int step = 0; step < 1500; ++step) {
    int op = pick(100);
    SCOPED_TRACE("step " + std::to_string(step));
    if (op < 40) {
      std::string was = whole_text();
      ed.type(edits[pick(std::size(edits))]);
      if (whole_text() != was) undone.clear();  // a change that changed nothing leaves the redo
    } else if (op < 55) {
      ed.type(motions[pick(std::size(motions))]);
    } else if (op < 75) {
      std::string was = whole_text();
      ed.type(UNDO);
      if (ed.message() != "[Nothing to undo]") undone.push_back(was);
    } else if (op < 95) {
      ed.type(REDO);
      if (undone.empty()) {
        ASSERT_EQ(ed.message(), "[Nothing to redo]");
      } else {
        ASSERT_EQ(whole_text(), undone.back());
        undone.pop_back();
      }
    } else {
      ed.type(SAVE);
      saved = whole_text();
    }
    ASSERT_TRUE(text_test::ring_sound());
    if (!(curbp->flags & BUF_CHANGED)) {
      ASSERT_EQ(whole_text(), saved);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, UndoRandom, ::testing::Values(1u, 2u, 3u, 20240611u));

}  // namespace
