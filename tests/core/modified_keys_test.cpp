// Today's keys through the whole reader and command loop: cursor and function keys with
// Shift, Alt and Control reach their commands or are refused, and never become text.
#include <gtest/gtest.h>

#include "support/editor_harness.h"

namespace {

// Runs a table of terminal escape sequences, each typed in one piece into a fresh editor, and
// compares the text and point, the message and the bell count. A row with a target text must move
// the point silently; a null target means the key is refused with one bell and the start text
// unchanged. Since the whole text is compared, leftover bytes of a sequence such as "5C" would
// show up as inserted characters.
TEST(ModifiedKeys, MoveOrAreRefusedAndNeverTypeText) {
  const struct {
    const char* name;
    const char* keys;
    const char* start;
    const char* after;  // null: refused, the bell and "[Key not bound]"
  } cases[] = {
      {"Ctrl+Right", "\x1b[1;5C", "|alpha beta\n\ngamma delta", "alpha |beta\n\ngamma delta"},
      {"Ctrl+Left", "\x1b[1;5D", "alpha beta|\n\ngamma delta", "alpha |beta\n\ngamma delta"},
      {"Ctrl+PageDown", "\x1b[6;5~", "|alpha beta\n\ngamma delta", "alpha beta|\n\ngamma delta"},
      {"Ctrl+PageUp", "\x1b[5;5~", "alpha beta\n\ngamma |delta", "alpha beta\n\n|gamma delta"},
      {"Home as tmux sends it", "\x1b[1~", "alpha |beta\n\ngamma delta", "|alpha beta\n\ngamma delta"},
      {"End as tmux sends it", "\x1b[4~", "alpha |beta\n\ngamma delta", "alpha beta\n\ngamma delta\n|"},
      {"End, single shift", "\x1bOF", "alpha |beta\n\ngamma delta", "alpha beta\n\ngamma delta\n|"},
      {"Right, single shift", "\x1bOC", "|alpha beta\n\ngamma delta", "a|lpha beta\n\ngamma delta"},
      {"Shift+Right", "\x1b[1;2C", "al|pha beta\n\ngamma delta", nullptr},
      {"Alt+Up", "\x1b[1;3A", "al|pha beta\n\ngamma delta", nullptr},
      {"Ctrl+Up", "\x1b[1;5A", "alpha beta\n\nga|mma delta", nullptr},
      {"Ctrl+Delete", "\x1b[3;5~", "al|pha beta\n\ngamma delta", nullptr},
      {"Ctrl+F5", "\x1b[15;5~", "al|pha beta\n\ngamma delta", nullptr},
      {"a key no terminal has", "\x1b[99;5~", "al|pha beta\n\ngamma delta", nullptr},
      {"ESC then Up", "\x1b\x1b[A", "al|pha beta\n\ngamma delta", nullptr},
  };
  for (const auto& c : cases) {
    // Built anew for each row, so the bell count and message start clean and cannot carry over
    // from the row before.
    EditorHarness ed;
    EditorHarness::set_text(c.start);
    ed.type(c.keys);
    // A refused key is held to its own start text, point included; the row's name is added to tell
    // the failures apart.
    EXPECT_EQ(EditorHarness::text_with_point(), c.after != nullptr ? c.after : c.start) << c.name;
    EXPECT_EQ(ed.message(), c.after != nullptr ? "" : "[Key not bound]") << c.name;
    EXPECT_EQ(ed.bells(), c.after != nullptr ? 0 : 1) << c.name;
  }
}

}  // namespace
