// Helpers shared by the display tests: a key that only lets the command loop redraw, and
// binding test commands to keys.
#pragma once
#include <string>

#include "commands/corecmds.h"
#include "base/globals.h"
#include "dispatch/bindings.h"
#include "support/editor_harness.h"

namespace display_test {

// ^X Q: bound by each test to what it needs; nothing is bound there by default.
inline const std::string TEST_KEY = "\x18q";
inline constexpr int TEST_CODE = KEY_CTLX | 'Q';

inline void bind(int code, CommandFunction fn) { EditorHarness::bind(code, fn); }

// Runs one pass of the command loop that changes nothing, so that the screen is redrawn
// from whatever the test set up.
inline void redraw(EditorHarness& ed) {
  bind(TEST_CODE, nullproc);
  ed.type(TEST_KEY);
}

// Lines "line 1" ... "line n", the point at the start of line `at`.
inline std::string numbered_lines(int n, int at) {
  std::string text;
  for (int i = 1; i <= n; ++i) {
    if (i > 1) text += '\n';
    if (i == at) text += '|';
    text += "line " + std::to_string(i);
  }
  return text;
}

inline std::string padded(std::string s, int width, char fill = ' ') {
  s.resize(width, fill);
  return s;
}

}  // namespace display_test
