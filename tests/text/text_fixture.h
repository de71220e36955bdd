// Helpers for the text-store tests: an editor booted on "main" whose primitives the tests
// call directly while the editor waits for keys, and checks of the line ring.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

#include "core/globals.h"
#include "support/editor_harness.h"
#include "text/line.h"
#include "windows/window.h"

namespace text_test {

// The n-th line of the current buffer from 0 (the header after the last line).
inline Line* line_no(int n) {
  Line* lp = curbp->first();
  while (n-- > 0 && lp != curbp->header) lp = lp->next;
  return lp;
}

inline std::string text_of(const Line* lp) { return std::string(lp->text(), lp->used); }

// The ring is doubly linked through the header, every line within its block, and every
// window position on every screen stands on a line of its buffer inside that line.
inline ::testing::AssertionResult ring_sound() {
  std::unordered_set<const Line*> lines{curbp->header};
  for (Line* lp = curbp->first(); lp != curbp->header; lp = lp->next) {
    if (lp->next->prev != lp || lp->used < 0 || lp->used > lp->size)
      return ::testing::AssertionFailure() << "a broken line in the ring";
    lines.insert(lp);
  }
  std::string fault;
  auto check = [&](const char* what, const Line* lp, int offset) {
    if (!fault.empty()) return;
    if (lines.count(lp) == 0)
      fault = std::string(what) + " on a line not in the buffer";
    else if (offset < 0 || offset > lp->used)
      fault = std::string(what) + " at offset " + std::to_string(offset) + " of a line of " +
              std::to_string(lp->used);
  };
  for_each_window([&](Window* wp) {
    if (wp->buffer != curbp) return;
    check("a top line", wp->top_line, 0);
    check("a point", wp->point_line, wp->point_offset);
    for (int i = 0; i < MARK_COUNT; ++i)
      if (wp->mark_line[i] != nullptr) check("a mark", wp->mark_line[i], wp->mark_offset[i]);
  });
  if (!fault.empty()) return ::testing::AssertionFailure() << fault;
  return ::testing::AssertionSuccess();
}

// The current buffer without any line: the header alone.
inline void make_empty() {
  EditorHarness::set_text("");
  while (curbp->first() != curbp->header) lfree(curbp->first());
}

// A second screen with one window on the current buffer, at the current point.
inline Window* other_screen_window() {
  Screen* sp = init_screen("OTHER", curbp);
  Window* wp = sp->window_head;
  wp->point_line = curwp->point_line;
  wp->point_offset = curwp->point_offset;
  wp->top_line = curwp->top_line;
  return wp;
}

}  // namespace text_test
