// The termcap driver: output buffering, the capability check and the capability-driven
// operations, against terminal descriptions compiled for the test.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "base/globals.h"
#include "e2e/terminfo.h"
#include "base/keycode.h"
#include "platform/keyinput.h"
#include "platform/terminal.h"

// The terminal-information library keeps what it loaded for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libtinfo\n"; }

namespace {

// Each element holds the bytes of one tty_write call, so a test can count the writes as well as
// read what they carried.
std::vector<std::string> writes;
long short_by = 0;  // make the next write come up short by this many bytes

// Stands behind tty_write: it keeps all the bytes it is given and shortens only the count it
// returns.
long record_write(const char* bytes, long count) {
  writes.emplace_back(bytes, static_cast<size_t>(count));
  long done = count - short_by;
  // One shot: otherwise the flush in TearDown, or the next test's, would come up short too.
  short_by = 0;
  return done;
}

// Colour strings c0..c7 and d0..d7 are extended capabilities, hence tic -x.
constexpr const char* kEntries =
    "qt-full|test terminal with everything,\n"
    "\tlines#24, cols#80,\n"
    "\tclear=<CL>, cup=<%i%p1%d;%p2%d>, cuu1=<UP>, el=<CE>, smso=<SO>, rmso=<SE>,\n"
    "\tis2=<IS>, smkx=<KS>, rmkx=<KE>, kcuu1=\\EOA, kcud1=\\EOB, kbs=^H, khome=\\EOH,\n"
    "\tc0=<f0>, c1=<f1>, c2=<f2>, c3=<f3>, c4=<f4>, c5=<f5>, c6=<f6>, c7=<f7>,\n"
    "\td0=<b0>, d1=<b1>, d2=<b2>, d3=<b3>, d4=<b4>, d5=<b5>, d6=<b6>, d7=<b7>,\n"
    "qt-ansi|test terminal with ANSI colours and no colour map,\n"
    "\tc0@, c1@, c2@, c3@, c4@, c5@, c6@, c7@, setaf=\\E[3%p1%dm, op=\\E[39;49m, use=qt-full,\n"
    "qt-ansiop|test terminal with ANSI colours and its own colours again by a string of its own,\n"
    "\top=<OP>, use=qt-ansi,\n"
    "qt-nocolor|test terminal without foreground colours,\n"
    "\tc0@, c1@, c2@, c3@, c4@, c5@, c6@, c7@, use=qt-full,\n"
    "qt-noel|test terminal without erase to end of line,\n\tel@, use=qt-full,\n"
    "qt-noso|test terminal with standout on but not off,\n\trmso@, use=qt-full,\n"
    "qt-nocl|test terminal without clear,\n\tclear@, use=qt-full,\n"
    "qt-cmonly|test terminal with cursor motion alone,\n\tclear@, cuu1@, use=qt-full,\n"
    "qt-clonly|test terminal with clear but no cursor motion,\n\tcup@, use=qt-full,\n";

// Runs the real termcap driver with record_write in place of its writer. The entries are compiled
// once for the suite; the driver, the globals and the key table start afresh for each test.
class TermcapDriver : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = compile_terminfo(kEntries);
    // Set once, before the first lookup: the terminfo library keeps its search list.
    setenv("TERMINFO", dir_.c_str(), 1);
    // These two would override the lines and cols of an entry, and CapabilityCheck counts on 24
    // and 80.
    unsetenv("LINES");
    unsetenv("COLUMNS");
  }
  static void TearDownTestSuite() { remove_terminfo(dir_); }

  void SetUp() override {
    ASSERT_FALSE(dir_.empty()) << "tic could not compile the test entries";
    // Both are saved before the next two steps replace them.
    saved_term_ = term;
    saved_write_ = tty_write;
    use_termcap_terminal();
    tty_write = record_write;
    writes.clear();
    reset_globals();
    keyinput_reset();
  }
  void TearDown() override {
    // Flushed while tty_write is still record_write, so bytes a test left in the buffer do not
    // reach the writer put back below.
    ttflush();
    keyinput_reset();
    term = saved_term_;
    tty_write = saved_write_;
  }

  // Everything sent since the last call, as one flush.
  static std::string sent() {
    // Writes already made, by a full buffer or by an operation that flushes itself, are dropped
    // here: only bytes still in the buffer are returned, or "" when there are none.
    writes.clear();
    ttflush();
    std::string all = writes.empty() ? "" : writes[0];
    writes.clear();
    return all;
  }

 private:
  static std::string dir_;
  Terminal saved_term_;
  long (*saved_write_)(const char*, long);
};
std::string TermcapDriver::dir_;

TEST_F(TermcapDriver, OutputGoesOutInOneWritePerBufferful) {
  // Fills the buffer exactly: i ends at 255, and 255 % 26 = 21 makes the last letter 'v'.
  for (int i = 0; i < 256; ++i) ttputc('a' + i % 26);
  EXPECT_TRUE(writes.empty()) << "nothing leaves before the buffer is full";
  ttputc('!');
  ASSERT_EQ(writes.size(), 1u) << "the 257th byte sends the first 256";
  EXPECT_EQ(writes[0].size(), 256u);
  EXPECT_EQ(writes[0].substr(0, 3), "abc");
  EXPECT_EQ(ttflush(), 0);
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[1], "!");
  EXPECT_EQ(ttflush(), 0);
  EXPECT_EQ(writes.size(), 2u) << "an empty buffer writes nothing";

  ttputc('x');
  ttputc('y');
  // The flush hands over 2 bytes and is told 1 went out.
  short_by = 1;
  EXPECT_EQ(ttflush(), 1) << "a short write is reported";
}

// One terminal and what loading it should give; eol and rev are compared only where result is
// TLOAD_OK.
struct LoadCase {
  const char* term;
  int result;
  bool eol, rev;
};

TEST_F(TermcapDriver, CapabilityCheck) {
  const LoadCase cases[] = {
      {"qt-full", TLOAD_OK, true, true},
      {"qt-noel", TLOAD_OK, false, true},
      {"qt-noso", TLOAD_OK, true, false},
      {"qt-nocl", TLOAD_OK, true, true},       // cursor motion and up suffice
      {"qt-cmonly", TLOAD_TOO_WEAK, true, true},
      {"qt-clonly", TLOAD_TOO_WEAK, true, true},  // clear alone cannot place the cursor
      {"qt-nosuchterm", TLOAD_UNKNOWN, true, true},
  };
  for (const LoadCase& c : cases) {
    // Set again for each case, so that a false left by qt-noel cannot pass for the result of the
    // next load.
    eolexist = true;
    revexist = true;
    EXPECT_EQ(tcapload(c.term), c.result) << c.term;
    if (c.result != TLOAD_OK) continue;
    EXPECT_EQ(eolexist, c.eol) << c.term;
    EXPECT_EQ(revexist, c.rev) << c.term;
    // lines#24 gives 23 because rows count from 0, while ncol is the full width.
    EXPECT_EQ(term.last_row, 23) << c.term;
    EXPECT_EQ(term.ncol, 80) << c.term;
    EXPECT_STREQ(reset, "<IS>") << c.term;
  }
}

TEST_F(TermcapDriver, OperationsSendTheirCapabilities) {
  ASSERT_EQ(tcapload("qt-full"), TLOAD_OK);
  // The call counts from 0 and %i in cup adds one to both values: 2 and 5 become 3 and 6.
  scmove(2, 5);
  EXPECT_EQ(sent(), "<3;6>") << "row first in the call, column first to tgoto";
  sceeol();
  scbeep();
  screv(1);
  EXPECT_EQ(sent(), "<CE>\a<SO>");
  // Checked in writes directly, since sent() would first clear what this call has already written.
  sckopen();
  EXPECT_EQ(writes, std::vector<std::string>{"<KS>"}) << "keypad on flushes by itself";
  writes.clear();
  scclose();
  EXPECT_EQ(writes.front(), "<KE>");
  EXPECT_EQ(writes.at(1), "<IS>") << "the reset string follows, unbuffered";
}

TEST_F(TermcapDriver, ColoursAreSentOnlyWhenTheyChange) {
  ASSERT_EQ(tcapload("qt-full"), TLOAD_OK);
  scfcol(3);
  scfcol(3);
  scbcol(9);  // colour AND 7
  EXPECT_EQ(sent(), "<f3><b1>");
  screv(0);
  EXPECT_EQ(sent(), "<SE><f3><b1>") << "ending standout sends the colours again";
  // The colours to erase in must go out ahead of the clear string, and 2 and 4 differ from the 3
  // and 1 in force.
  gfcolor = 2;
  gbcolor = 4;
  sceeop();
  EXPECT_EQ(sent(), "<f2><b4><CL>");

  ASSERT_EQ(tcapload("qt-nocolor"), TLOAD_OK);
  // Colour 1 differs from the 2 and 4 sent last, so the silence comes from the missing c0 and not
  // from an unchanged colour.
  scfcol(1);
  scbcol(1);
  EXPECT_EQ(sent(), "") << "no c0: no colour at all, even with d0..d7";
}

TEST_F(TermcapDriver, CellColoursOnANSITerminalsSendTheForegroundAlone) {
  ASSERT_EQ(tcapload("qt-ansi"), TLOAD_OK);
  // setaf turns 5 into ESC[35m, the repeat sends nothing, 2 gives ESC[32m, and -1 asks for the
  // terminal's own foreground: of op's "39;49" only the 39 is sent.
  sccellfcol(5, 7);
  sccellfcol(5, 7);
  sccellfcol(2, 7);
  sccellfcol(-1, 7);
  EXPECT_EQ(sent(), "\x1b[35m\x1b[32m\x1b[39m") << "one change each, the background left as it is";
  ASSERT_EQ(tcapload("qt-ansiop"), TLOAD_OK);
  sccellfcol(1, 7);
  sccellfcol(-1, 7);
  EXPECT_EQ(sent(), "\x1b[31m<OP>") << "an unknown \"op\" is used as it is";
}

TEST_F(TermcapDriver, ColourMapEntries) {
  ASSERT_EQ(tcapload("qt-full"), TLOAD_OK);
  // Entries 0 to 7 replace foreground strings and 8 to 15 background ones: 9 is 8 + 1, so
  // scbcol(1) below sends the new string, while scfcol(3) still sends the one from the terminal
  // entry.
  EXPECT_EQ(spal("CLRMAP 9 <new b1>"), TRUE);
  EXPECT_EQ(spal("CLRMAP 0 <x y>"), TRUE) << "the string may hold spaces";
  const char* ignored[] = {"CLRMAP 16 <z>", "CLRMAP -1 <z>", "CLRMAP 3", "CLRMAP x <z>", "COLOR 3 <z>", "CLRMAP"};
  for (const char* text : ignored) EXPECT_EQ(spal(text), FALSE) << text;
  scbcol(1);
  scfcol(0);
  scfcol(3);
  EXPECT_EQ(sent(), "<new b1><x y><f3>");
}

TEST_F(TermcapDriver, KeyCapabilitiesAndKeymapEntries) {
  // Static, so the lambdas below can use it without a capture; it outlives a run of the test,
  // hence the clear.
  static std::vector<int> typed;
  typed.clear();
  ByteSource saved = byte_source;
  byte_source = ByteSource{[](int) {
                             if (typed.empty()) return -1;
                             int b = typed.front();
                             typed.erase(typed.begin());
                             return b;
                           },
                           [] { return static_cast<int>(typed.size()); }};
  ASSERT_EQ(tcapload("qt-full"), TLOAD_OK);
  EXPECT_EQ(spal("KEYMAP FNQ \x1b[q"), TRUE);
  EXPECT_EQ(spal("KEYMAP FNX \x1bOA"), TRUE) << "present already: keeps its code";
  // Four keys of three bytes each: kcuu1, kcud1 and khome from the entry, then the sequence added
  // as FNQ. The first must still read as 'P', not as the 'X' of the later FNX line.
  typed = {0x1b, 'O', 'A', 0x1b, 'O', 'B', 0x1b, 'O', 'H', 0x1b, '[', 'q'};
  std::vector<int> got;
  while (!typed.empty()) got.push_back(ttgetc());
  EXPECT_EQ(got, (std::vector<int>{KEY_FUNC | 'P', KEY_FUNC | 'N', KEY_FUNC | '<', KEY_FUNC | 'Q'}));
  // TearDown restores term and tty_write but not the byte source, so it is put back here.
  byte_source = saved;
}

}  // namespace
