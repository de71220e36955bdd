// Bracketed paste through the real key reader and command loop: the text goes in
// literally as one undo step, prompts take its first line, other waits ring the bell.
#include "commands/paste.h"

#include <gtest/gtest.h>

#include <string>

#include "base/globals.h"
#include "support/editor_harness.h"
#include "text/window.h"

namespace {

// Wraps text in the two markers with pasted(), types it into a fresh EditorHarness and checks the
// buffer, point, message line, bell count or macro buffer. Pastes and ordinary keys pass through
// the same type() call, so one string can mix them. Modes, the fill column and macro recording are
// editor globals, which the tests set once the harness exists.
const std::string START = "\x1b[200~";
const std::string END = "\x1b[201~";
const std::string ESC = "\x1b";
const std::string UNDO = "\x1f";  // ^_

std::string pasted(const std::string& text) { return START + text + END; }

TEST(Paste, GoesInLiterallyAsOneUndoStepWithoutRunningKeys) {
  EditorHarness ed;
  // Under C mode and a wrap at column 10, a paste run as typed keys could come out re-indented or
  // broken, which the exact comparison below would show.
  curbp->modes |= MODE_CMODE | MODE_WRAP;
  fillcol = 10;
  std::string text = "int main() {\n\tif (x) {\n\t\ty(); \x18\x03 z\n\t}\n}\n";
  for (int i = 0; i < 1000; ++i) text += "    line " + std::to_string(i) + " {\n";
  ed.type("ab");
  ed.type(pasted(text) + "c");
  ASSERT_FALSE(ed.exited()) << "a pasted ^X^C is text";
  std::string want = "ab" + text + "c";
  EXPECT_EQ(EditorHarness::buffer_text() + "\n", want + "\n");
  EXPECT_EQ(ed.bells(), 0);

  // The "c" typed after the paste is an undo step of its own, so the paste goes with the second
  // undo.
  ed.type(UNDO);  // the typed "c"
  ed.type(UNDO);
  EXPECT_EQ(EditorHarness::buffer_text(), "ab") << "one undo takes the whole paste";
}

TEST(Paste, EveryKindOfLineEndIsOneLineBreak) {
  // CR LF counts as one break only in that order: "\n\r\n" is LF then CR LF, two breaks, and
  // "\n\r" is also two. The bar in want is the point, left right after the pasted text.
  const struct {
    const char* text;
    const char* want;
  } cases[] = {
      {"a\rb", "a\nb|"},         {"a\nb", "a\nb|"},         {"a\r\nb", "a\nb|"},
      {"a\r\rb", "a\n\nb|"},     {"a\n\r\nb", "a\n\nb|"},   {"a\n\rb", "a\n\nb|"},
      {"\tx\x01y", "\tx\x01y|"}, {"", "|"},
  };
  EditorHarness ed;
  for (const auto& c : cases) {
    EditorHarness::set_text("|");
    ed.type(pasted(c.text));
    EXPECT_EQ(EditorHarness::text_with_point(), c.want) << "pasting " << testing::PrintToString(c.text);
  }
}

TEST(Paste, AnEndMarkerThatNeverComesEndsThePasteWithItsText) {
  EditorHarness ed;
  ed.type(START + "lost end\n\x18\x03");
  EXPECT_FALSE(ed.exited());
  EXPECT_EQ(EditorHarness::buffer_text(), "lost end\n\x18\x03");
  ed.type("z");
  EXPECT_EQ(EditorHarness::text_with_point(), "lost end\n\x18\x03z|") << "typing goes on after it";
}

TEST(Paste, OverModeInsertsAndViewModeRefuses) {
  EditorHarness ed;
  EditorHarness::set_text("|xyz");
  curbp->modes |= MODE_OVER;
  ed.type(pasted("ab"));
  EXPECT_EQ(EditorHarness::text_with_point(), "ab|xyz");

  curbp->modes = MODE_VIEW;
  ed.type(pasted("cd"));
  EXPECT_EQ(EditorHarness::text_with_point(), "ab|xyz");
  EXPECT_EQ(ed.message(), "[Key illegal in VIEW mode]");
  // The refusal rings once for the whole paste, not once for each of its two characters.
  EXPECT_EQ(ed.bells(), 1);
}

TEST(Paste, APromptTakesTheFirstLineUpToItsLimit) {
  EditorHarness ed;
  ed.type(ESC + "xinsert-string\r");
  ed.type(pasted("hello\tthere\nsecond line"));
  EXPECT_EQ(ed.message(), "String to insert: hello^Ithere");
  ed.type("!" + ESC);
  EXPECT_EQ(EditorHarness::buffer_text(), "hello\tthere!");

  EditorHarness::set_text("|");
  ed.type(ESC + "xinsert-string\r" + pasted(std::string(300, 'x')) + ESC);
  EXPECT_EQ(EditorHarness::buffer_text(), std::string(NSTRING - 1, 'x'));
}

TEST(Paste, ACompletingPromptTakesTheNameItCouldBeTyped) {
  EditorHarness ed;
  // The paste supplies only the name; the typed return after it runs the command.
  ed.type(ESC + "x" + pasted("insert-string\nignored") + "\r");
  EXPECT_EQ(ed.message(), "String to insert:") << "the pasted name ran its command";
  ed.type("done" + ESC);
  EXPECT_EQ(EditorHarness::buffer_text(), "done");
}

TEST(Paste, AQuestionIgnoresItWithTheBell) {
  EditorHarness ed;
  ed.type("x\x18\x03");
  ASSERT_EQ(ed.message(), "Modified buffers exist. Leave anyway [y/n]?");
  ed.type(pasted("y"));
  EXPECT_FALSE(ed.exited()) << "the pasted y is no answer";
  EXPECT_EQ(ed.bells(), 1);
  ed.type("n");
  EXPECT_FALSE(ed.exited());
  EXPECT_EQ(EditorHarness::buffer_text(), "x");
}

TEST(Paste, APopUpWaitIgnoresItWithTheBell) {
  EditorHarness ed;
  ed.type("\x18\x02");  // list-buffers, as a pop-up waiting for a key
  ASSERT_NE(ed.rows_text().find("------"), std::string::npos) << ed.rows_text();
  ed.type(pasted("text"));
  EXPECT_EQ(ed.bells(), 1);
  ed.type("x");  // ends the pop-up and runs as the next command
  EXPECT_EQ(EditorHarness::buffer_text(), "x");
}

TEST(Paste, IsNotRecordedIntoAKeyboardMacro) {
  EditorHarness ed;
  kbdmode = KBD_RECORD;
  kbdptr = kbdend = kbdm;
  ed.type("a" + pasted("pasted") + "b");
  kbdmode = KBD_STOP;
  EXPECT_EQ(EditorHarness::buffer_text(), "apastedb");
  // The distance from kbdm to kbdend is the number of keys recorded: the typed "a" and "b", with
  // none of the six pasted characters.
  ASSERT_EQ(kbdend - kbdm, 2);
  EXPECT_EQ(kbdm[0], 'a');
  EXPECT_EQ(kbdm[1], 'b');
}

TEST(Paste, KeysSharingTheMarkerStartStillWork) {
  EditorHarness ed;
  EditorHarness::set_text("one\n|two");
  ed.type("\x1b[A");  // up, from the key-sequence tree
  EXPECT_EQ(EditorHarness::text_with_point(), "|one\ntwo");
  // These bytes match the start marker through "20" and part from it at "x", where the marker has
  // "0".
  ed.type("\x1b[20x");  // neither a key nor the marker: one unknown key, never text
  EXPECT_FALSE(ed.exited());
  EXPECT_EQ(EditorHarness::text_with_point(), "|one\ntwo");
  EXPECT_EQ(ed.message(), "[Key not bound]");
}

}  // namespace
