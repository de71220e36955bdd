// Checks of the editor's structure that must hold after any command: every buffer's ring
// is sound with every window position inside it, and the windows tile the screen.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

#include "base/globals.h"
#include "platform/terminal.h"
#include "text/buffer.h"
#include "text/window.h"

namespace invariants {

// The lines of a buffer's ring; empty when the ring is broken (fault says where).
inline std::unordered_set<const Line*> ring_of(const Buffer* bp, std::string* fault) {
  std::unordered_set<const Line*> lines{bp->header};
  for (const Line* lp = bp->header->next; lp != bp->header; lp = lp->next) {
    if (lp->next->prev != lp || lp->used < 0 || lp->used > lp->size) {
      *fault = std::string("a broken line in the ring of ") + bp->name;
      return {};
    }
    lines.insert(lp);
  }
  return lines;
}

// Every ring is doubly linked through its header with every line within its block, and
// every window's top line, point and marks stand on lines of its own buffer, inside them.
// With only_current, just the current buffer and the windows that show it.
inline ::testing::AssertionResult buffers_sound(bool only_current = false) {
  std::string fault;
  for (Buffer* bp = bheadp; bp != nullptr && fault.empty(); bp = bp->next) {
    if (only_current && bp != curbp) continue;
    std::unordered_set<const Line*> lines = ring_of(bp, &fault);
    auto check = [&](const char* what, const Line* lp, int offset) {
      if (!fault.empty()) return;
      if (lines.count(lp) == 0)
        fault = std::string(what) + " on a line not in " + bp->name;
      else if (offset < 0 || offset > lp->used)
        fault = std::string(what) + " at offset " + std::to_string(offset) + " of a line of " +
                std::to_string(lp->used) + " in " + bp->name;
    };
    for_each_window([&](Window* wp) {
      if (wp->buffer != bp) return;
      check("a top line", wp->top_line, 0);
      check("a point", wp->point_line, wp->point_offset);
      for (int i = 0; i < MARK_COUNT; ++i)
        if (wp->mark_line[i] != nullptr) check("a mark", wp->mark_line[i], wp->mark_offset[i]);
    });
  }
  if (!fault.empty()) return ::testing::AssertionFailure() << fault;
  return ::testing::AssertionSuccess();
}

// The front screen's windows cover rows 0 to last_row - 1 exactly once, in list order;
// wheadp is the screen's first window; the current window is among them and shows curbp;
// every buffer counts the windows, on all screens, that show it.
inline ::testing::AssertionResult windows_tile() {
  if (first_screen->window_head != wheadp)
    return ::testing::AssertionFailure() << "wheadp is not the front screen's first window";
  int row = 0;
  bool current_found = false;
  for (Window* wp = wheadp; wp != nullptr; wp = wp->next) {
    if (wp->top_row != row || wp->text_rows < 0)
      return ::testing::AssertionFailure()
             << "a window at row " << wp->top_row << " with " << wp->text_rows
             << " text rows where row " << row << " was next";
    row = wp->top_row + wp->text_rows + 1;
    current_found = current_found || wp == curwp;
  }
  if (row != term.last_row)
    return ::testing::AssertionFailure()
           << "the windows end before row " << row << ", the message line is " << term.last_row;
  if (!current_found) return ::testing::AssertionFailure() << "curwp is not on the front screen";
  if (curwp->buffer != curbp) return ::testing::AssertionFailure() << "curbp is not curwp's buffer";
  for (Buffer* bp = bheadp; bp != nullptr; bp = bp->next) {
    int shown = 0;
    for_each_window([&](Window* wp) { shown += wp->buffer == bp; });
    if (shown != bp->window_count)
      return ::testing::AssertionFailure() << "buffer " << bp->name << " counts "
                                           << int{bp->window_count} << " windows, " << shown
                                           << " show it";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace invariants
