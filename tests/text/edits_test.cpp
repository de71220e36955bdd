// The changes the text store tells its listeners. A copy of the text kept by the changes
// alone (their byte places, their added bytes) equals the buffer after every step of a
// random session through the editor's own commands; and every change has the shape its
// kind promises, as the journal reads the kind and the syntax tree the byte counts.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/globals.h"
#include "dispatch/macro/cmdline.h"
#include "support/editor_harness.h"
#include "text/edits.h"
#include "text/line.h"
#include "text/linenum.h"
#include "text/memory.h"
#include "text/window.h"

namespace {

std::string whole_text(const Buffer* bp) {
  std::string text;
  for (const Line* lp = bp->first(); lp != bp->header; lp = lp->next) text.append(lp->text(), lp->used).push_back('\n');
  return text;
}

// Where lp's bytes start in the text; the header stands for the end.
std::size_t place_of(const Buffer* bp, const Line* lp) {
  std::size_t at = 0;
  for (const Line* l = bp->first(); l != lp && l != bp->header; l = l->next) at += static_cast<std::size_t>(l->used) + 1;
  return at;
}

// What the kind of a byte change promises of its counts, or "" when they keep it.
std::string shape_fault(const Buffer* bp, const TextChange& c) {
  bool header = c.lp == bp->header;
  bool plain = !c.removed_break && !c.added_break && !header;
  switch (c.kind) {
    case Edit::inserting:
      return c.removed == 0 && c.added > 0 && !c.removed_break && c.added_break == header ? "" : "inserting";
    case Edit::overwriting: return plain && c.added == c.removed && c.added > 0 ? "" : "overwriting";
    case Edit::deleting: return plain && c.added == 0 && c.removed > 0 ? "" : "deleting";
    case Edit::breaking: return c.added_break && !c.removed_break && c.added + c.removed == 0 ? "" : "breaking";
    case Edit::joining:
      return c.removed_break && !c.added_break && c.offset == c.lp->used && c.added + c.removed == 0 ? "" : "joining";
    case Edit::removing:
      return c.removed_break && c.lp->used == 0 && c.lp->next == bp->header && c.offset == 0 ? "" : "removing";
    case Edit::appending: return header && c.added_break && c.removed == 0 && !c.removed_break ? "" : "appending";
    default: return "";
  }
}

struct Follower {
  Buffer* bp = nullptr;
  std::string text;
  std::vector<std::string> faults;
};
Follower follower;

void follow(Buffer* bp, const TextChange& c) {
  if (bp != follower.bp) return;
  if (!changes_bytes(c.kind)) {
    // Told after the fact: the text as it is now is the one to follow.
    if (c.kind == Edit::lines_added || c.kind == Edit::replaced || c.kind == Edit::relinked || c.kind == Edit::cleared)
      follower.text = whole_text(bp);
    return;
  }
  if (std::string fault = shape_fault(bp, c); !fault.empty()) follower.faults.push_back(fault);
  std::size_t at = place_of(bp, c.lp) + static_cast<std::size_t>(c.offset);
  std::string scratch;
  std::string added(added_bytes(c, scratch), static_cast<std::size_t>(c.added));
  if (c.added_break) added.push_back('\n');
  follower.text.replace(at, static_cast<std::size_t>(c.removed) + c.removed_break, added);
}

// Follows the current buffer for the test's length.
struct Following {
  Following() {
    follower = Follower{curbp, whole_text(curbp), {}};
    listen_to_text(follow);
  }
  ~Following() { stop_listening_to_text(follow); }
};

int line_count() {
  int n = 0;
  for (const Line* lp = curbp->first(); lp != curbp->header; lp = lp->next) ++n;
  return n;
}

Line* random_line(std::mt19937& rng) {
  int n = line_count();
  return n == 0 ? curbp->header : line_at(curbp, 1 + static_cast<int>(rng() % n));
}

void put_randomly(std::mt19937& rng, Line*& line, int32_t& offset) {
  line = random_line(rng);
  offset = line == curbp->header ? 0 : static_cast<int>(rng() % (line->used + 1));
}

const char* const pieces[] = {"word ", "two\rlines", "\r", "  indented\r", "tab\there", "\xc3\xa9t\xc3\xa9", "x"};

std::string random_step(std::mt19937& rng, const std::string& file) {
  put_randomly(rng, curwp->point_line, curwp->point_offset);
  switch (rng() % 16) {
    case 0:
    case 1: {
      const char* piece = pieces[rng() % (sizeof pieces / sizeof pieces[0])];
      linstr(piece);
      return std::string("insert ") + piece;
    }
    case 2: linsert(static_cast<int>(rng() % 5) + 1, 'z'); return "n copies of a byte";
    case 3: linsert_char(static_cast<int>(rng() % 4) + 1, "\xe2\x82\xac", 3); return "n copies of a character";
    case 4: {
      long n = static_cast<long>(rng() % 30) - 15;
      ldelete(n == 0 ? 1 : n, TRUE);
      return "delete " + std::to_string(n);
    }
    case 5: lnewline(); return "newline";
    case 6:
      curwp->point_offset = curwp->point_line == curbp->header ? 0 : curwp->point_line->used;
      ldelnewline();
      return "join";
    case 7: lover("over\rwritten"); return "overwrite";
    case 8: docmd(rng() % 3 ? "undo" : "redo"); return "undo or redo";
    case 9: docmd("yank"); return "yank";
    case 10: docmd("transpose-characters"); return "transpose";
    case 11: docmd("fill-paragraph"); return "fill";
    case 12: docmd(("insert-file " + file).c_str()); return "insert-file";
    case 13:
      put_randomly(rng, curwp->mark_line[0], curwp->mark_offset[0]);
      docmd((curbp->flags & BUF_NARROWED) ? "widen-from-region" : "narrow-to-region");
      return "narrow or widen";
    case 14: docmd("replace-string \"o\" \"OO\""); return "replace";
    default: {
      put_randomly(rng, curwp->mark_line[0], curwp->mark_offset[0]);
      const char* commands[] = {"kill-region", "case-word-upper", "trim-region", "delete-blank-lines"};
      const char* command = commands[rng() % 4];
      docmd(command);
      return command;
    }
  }
}

TEST(TextChanges, ATextKeptByTheChangesAloneIsTheBufferAfterEveryStep) {
  std::string file = temp_file("inserted.txt", "inserted   \n\n\nfile\n");
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    EditorHarness ed;
    EditorHarness::set_text("one two\n\n  three   \nfour five six\n");
    Following following;
    std::mt19937 rng(seed);
    std::vector<std::string> steps;
    for (int i = 0; i < 300; ++i) {
      steps.push_back(random_step(rng, file));
      if (follower.text != whole_text(curbp) || !follower.faults.empty()) {
        std::string log;
        for (const std::string& s : steps) log += "  " + s + "\n";
        std::string faults;
        for (const std::string& f : follower.faults) faults += " " + f;
        FAIL() << "seed " << seed << ", misshapen:" << faults << "\nafter:\n" << log << "followed:\n"
               << follower.text << "text:\n" << whole_text(curbp);
      }
    }
  }
}

// A change the heap refuses is told to no one: the listeners would follow text that never
// came.
TEST(TextChanges, ChangesTheHeapRefusesAreNotTold) {
  EditorHarness ed;
  EditorHarness::set_text("short\nline\n");
  Following following;
  std::string before = follower.text;
  std::string wide(4 * LINE_BLOCK, 'w');
  inject_alloc_failures(1000);
  curwp->point_line = curbp->first();
  curwp->point_offset = 2;
  linstr(wide.c_str());  // the line must grow
  curwp->point_offset = curbp->first()->used;
  ldelnewline();  // "line" does not fit in what "short" has left: a joined line is needed
  curwp->point_line = curbp->header;
  curwp->point_offset = 0;
  linsert(3, 'x');  // a new last line
  inject_alloc_failures(0);
  EXPECT_EQ(whole_text(curbp), before);
  EXPECT_EQ(follower.text, before);
}

TEST(TextListeners, OneInstalledTwiceIsToldOnceAndNoMoreOnceStopped) {
  EditorHarness ed;
  static int told;
  told = 0;
  TextListener counter = [](Buffer*, const TextChange&) { ++told; };
  listen_to_text(counter);
  listen_to_text(counter);
  linsert(1, 'a');
  EXPECT_EQ(told, 1);
  stop_listening_to_text(counter);
  stop_listening_to_text(counter);  // not there: nothing
  linsert(1, 'b');
  EXPECT_EQ(told, 1);
}

TEST(TextChanges, RepeatedBytesAreMadeFromTheirPattern) {
  struct Case {
    const char* pattern;
    int pattern_len, added;
    const char* want;
  } cases[] = {{"x", 1, 4, "xxxx"}, {"ab", 2, 5, "ababa"}, {"abc", 3, 3, "abc"}, {"abcd", 4, 2, "ab"}};
  for (const Case& c : cases) {
    std::string scratch;
    TextChange change{.kind = Edit::inserting, .added = c.added, .bytes = c.pattern, .pattern = c.pattern_len};
    EXPECT_EQ(std::string(added_bytes(change, scratch), static_cast<std::size_t>(c.added)), c.want) << c.pattern;
  }
}

}  // namespace
