// Helpers for the text-store tests: an editor booted on "main" whose primitives the tests
// call directly while the editor waits for keys, and checks of the line ring.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "base/globals.h"
#include "support/editor_harness.h"
#include "support/invariants.h"
#include "text/line.h"
#include "text/window.h"

namespace text_test {

// The n-th line of the current buffer from 0 (the header after the last line).
inline Line* line_no(int n) {
  Line* lp = curbp->first();
  while (n-- > 0 && lp != curbp->header) lp = lp->next;
  return lp;
}

inline std::string text_of(const Line* lp) { return std::string(lp->text(), lp->used); }

// Every ring sound and every window position inside its buffer's lines.
inline ::testing::AssertionResult ring_sound() { return invariants::buffers_sound(); }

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
