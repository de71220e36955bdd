// Keyboard macros: recording typed keys below the key decoder and playing them back,
// typed through the real key readers and command loop.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "base/globals.h"
#include "input/kbdmacro.h"
#include "support/case_name.h"
#include "support/editor_harness.h"

namespace {

const std::string BEGIN = "\x18(";      // ^X (
const std::string END = "\x18)";        // ^X )
const std::string PLAY = "\x18" "e";    // ^X E
const std::string CU = "\x15";          // ^U
const std::string ESC = "\x1b";
const std::string ABORT = "\x07";       // ^G
const std::string UP = "\x1b[A";        // the up-arrow key, an extended key

struct MacroCase {
  const char* name;
  std::string start;    // the buffer's text with "|" at the point
  std::string keys;
  std::string expected;  // the text with the point afterwards
  const char* message;   // the message line afterwards; null: not checked
  int mode = KBD_STOP;   // the macro's state afterwards
};

void PrintTo(const MacroCase& c, std::ostream* os) { *os << c.name; }

class KeyboardMacro : public ::testing::TestWithParam<MacroCase> {};

TEST_P(KeyboardMacro, RecordsAndPlays) {
  const MacroCase& c = GetParam();
  EditorHarness ed;
  EditorHarness::set_text(c.start);
  ed.type(c.keys);
  EXPECT_EQ(EditorHarness::text_with_point(), c.expected) << ed.rows_text();
  if (c.message != nullptr) {
    EXPECT_EQ(ed.message(), c.message);
  }
  EXPECT_EQ(kbdmode, c.mode);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyboardMacro,
    ::testing::Values(
        MacroCase{"PlayedThreeTimes", "|", BEGIN + "abc" + END + CU + "3" + PLAY, "abcabcabcabc|", nullptr},
        MacroCase{"StartAndEndAreAnnounced", "|", BEGIN + "x" + END, "x|", "[End macro]"},
        MacroCase{"RecordingIsAnnounced", "|", BEGIN, "|", "[Start macro]", KBD_RECORD},
        // Recorded as the two values ESC and x: the prefix is resolved above the store.
        MacroCase{"AMetaKeyReplaysAsMetaX", "|abc", BEGIN + ESC + "xforward-character\r" + END + PLAY, "ab|c",
                  nullptr},
        MacroCase{"AnExtendedKeyReplays", "a\nb\nc|", BEGIN + UP + END + PLAY, "a|\nb\nc", nullptr},
        MacroCase{"PromptAnswersReplay", "|", BEGIN + ESC + "xinsert-string\rhi" + ESC + END + CU + "2" + PLAY,
                  "hihihi|", nullptr},
        MacroCase{"BeginWhileRecordingIsRefused", "|", BEGIN + "a" + BEGIN, "a|", "%Macro already active",
                  KBD_RECORD},
        // Refused while recording, and recorded: refused again while it plays.
        MacroCase{"ExecuteWhileRecordingIsRefused", "|", BEGIN + "a" + PLAY, "a|", "%Macro already active",
                  KBD_RECORD},
        MacroCase{"EndWithoutRecording", "|", END, "|", "%Macro not active"},
        MacroCase{"ACountOfZeroPlaysNothing", "|", BEGIN + "ab" + END + CU + "0" + PLAY, "ab|", ""},
        MacroCase{"ANegativeCountPlaysNothing", "|", BEGIN + "ab" + END + CU + "-" + PLAY, "ab|", ""},
        MacroCase{"PlayingBeforeAnyRecordingPlaysNothing", "|", PLAY + "x", "x|", ""},
        // The recorded abort key ends recording; played back, it ends the playback.
        MacroCase{"AnAbortEndsRecording", "|", BEGIN + "a" + ABORT + END, "a|", "%Macro not active"},
        MacroCase{"APlayedAbortEndsThePlayback", "|", BEGIN + "a" + ABORT + CU + "3" + PLAY, "aa|", "[Aborted]"},
        // A key typed ahead of a long playback is read between two plays.
        MacroCase{"ATypedAbortStopsAPlaybackBetweenPlays", "|", BEGIN + "ab" + END + CU + "1000" + PLAY + ABORT,
                  "abab|", "[Aborted]"},
        // The key that ends a pop-up is kept to run next: recorded once, played in its place.
        MacroCase{"TheKeyEndingAPopUpIsRecordedOnceAndPlayedInItsPlace", "|",
                  BEGIN + ESC + "xlist-buffers\r" + "ab" + END + CU + "2" + PLAY, "ababab|", nullptr},
        MacroCase{"ATypedKeyWaitsForTheEndOfThePlayback", "|", BEGIN + "ab" + END + CU + "3" + PLAY + "z",
                  "ababababz|", nullptr}),
    CaseName());

TEST(KeyboardMacroStore, AFullStoreEndsRecordingWithTheBell) {
  EditorHarness ed;
  ed.type(BEGIN);
  ed.type(std::string(MACRO_KEYS - 2, 'a'));
  int bells = ed.bells();
  ed.type("b");  // the 4,095th value
  EXPECT_EQ(ed.bells(), bells + 1);
  EXPECT_EQ(kbdmode, KBD_STOP);
  ed.type("c" + END);  // not recorded; end-macro finds no recording
  EXPECT_EQ(ed.message(), "%Macro not active");
  EditorHarness::set_text("|");
  ed.type(PLAY);  // what was recorded stays usable
  EXPECT_EQ(EditorHarness::buffer_text(), std::string(MACRO_KEYS - 2, 'a') + "b");
}

// The store keeps the raw values typed, before the prefixes are resolved: a refused
// execute-macro, and the keys of end-macro.
TEST(KeyboardMacroStore, HoldsTheRawValuesTyped) {
  EditorHarness ed;
  ed.type(BEGIN + "a" + PLAY + END);
  std::vector<int> stored(kbdm, kbdend);
  EXPECT_EQ(stored, (std::vector<int>{'a', 0x18, 'e', 0x18, ')'}));
}

TEST(KeyboardMacroStore, StatusesOfTheCommands) {
  EditorHarness ed;
  EXPECT_EQ(ctlxe(TRUE, 0), TRUE);
  EXPECT_EQ(ctlxe(FALSE, 1), TRUE);  // an empty macro: nothing to play
  EXPECT_EQ(kbdmode, KBD_PLAY);
  ed.type("x");
  EXPECT_EQ(kbdmode, KBD_STOP);
  EXPECT_EQ(EditorHarness::text_with_point(), "x|");
  EXPECT_EQ(ctlxrp(FALSE, 1), FALSE);
  EXPECT_EQ(ctlxlp(FALSE, 1), TRUE);
  EXPECT_EQ(ctlxlp(FALSE, 1), FALSE);
  EXPECT_EQ(ctlxe(TRUE, 2), FALSE);
  EXPECT_EQ(ctlxrp(FALSE, 1), TRUE);
}

TEST(KeyboardMacroStore, PlayedKeysLeaveLastkeyAlone) {
  EditorHarness ed;
  ed.type(BEGIN + "q" + END);
  ed.type("z");
  ed.type(PLAY);
  EXPECT_EQ(lastkey, 'e');  // the last key typed, not the q played
  EXPECT_EQ(EditorHarness::buffer_text(), "qzq");
}

}  // namespace
