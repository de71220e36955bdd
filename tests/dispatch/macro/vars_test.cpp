// The environment variables: one read and one set of each, the set rules that do more
// than store, and the variable listing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "commands/motion.h"
#include "base/globals.h"
#include "dispatch/bindings.h"
#include "dispatch/macro/eval.h"
#include "dispatch/macro/procedure.h"
#include "dispatch/macro/values_fixture.h"
#include "platform/terminal.h"
#include "text/buffer.h"
#include "text/killring.h"
#include "text/memory.h"
#include "text/undo.h"
#include "windows/wincmds.h"

namespace {

using values_test::ValuesTest;

// RO and ANY are both null pointers, so the field they stand in gives them their meaning: RO
// belongs in `value`, ANY in `before` or `after`.
constexpr const char* RO = nullptr;   // read only: an assignment changes nothing
constexpr const char* ANY = nullptr;  // the first read is not checked

struct EnvarCase {
  const char* name;    // without "$"
  const char* before;  // the first read, in an editor showing TEXT
  const char* value;   // assigned; RO: "junk" is assigned and must change nothing
  const char* after;   // read after the assignment
  // Read-only rows keep TRUE, because assigning to such a variable is accepted and has no effect.
  // FALSE marks an assignment that is refused, such as $curwind 2 with a single window.
  int status = TRUE;   // of the assignment
};
// GoogleTest finds this by its parameter type and prints the variable's name for a failing row
// instead of the bytes of the struct.
void PrintTo(const EnvarCase& c, std::ostream* os) { *os << "$" << c.name; }

// Three lines, the point in the second after "sec".
constexpr const char* TEXT = "first line\nsec|ond line\nthird";

// clang-format off
const EnvarCase envar_cases[] = {
    {"abbell", "FALSE", "TRUE", "TRUE"},
    {"abcap", "FALSE", "TRUE", "TRUE"},
    {"abquick", "FALSE", "TRUE", "TRUE"},
    {"acount", "256", "100", "100"},
    {"asave", "256", "500", "500"},
    {"bufhook", "nop", "next-line", "next-line"},
    {"cbflags", "0", "2", "2"},
    {"cblterm", "\n", "\r\n", "\r\n"},
    {"cbufname", "main", "other name", "other name"},
    {"cfname", "", "/tmp/x.txt", "/tmp/x.txt"},
    {"cmdhook", "nop", "", ""},
    {"cmode", "0", "8", "8"},
    {"curchar", "111", "88", "88"},
    {"curcol", "3", "5", "5"},
    {"curline", "2", "3", "3"},
    {"curwidth", "80", "60", "60"},
    {"curwind", "1", "2", "1", FALSE},  // one window
    {"cwline", ANY, "1", "1"},
    {"debug", "FALSE", "TRUE", "TRUE"},
    {"deskcolor", "BLACK", "red", "RED"},
    {"diagflag", "FALSE", "TRUE", "TRUE"},
    {"discmd", "TRUE", "FALSE", "FALSE"},
    {"disinp", "TRUE", "FALSE", "FALSE"},
    {"disphigh", "FALSE", "TRUE", "TRUE"},
    {"dispundo", "FALSE", "TRUE", "TRUE"},
    {"escwait", "50", "500", "500"},
    {"exbhook", "nop", "beginning-of-line", "beginning-of-line"},
    {"exithook", "nop", "end-of-line", "end-of-line"},
    {"fcol", "0", "4", "4"},
    {"fillcol", "72", "60", "60"},
    {"flicker", "TRUE", "FALSE", "FALSE"},
    {"fmtlead", "", ">", ">"},
    {"gflags", "1", "5", "5"},
    {"gmode", "0", "1", "1"},
    {"hardtab", "8", "4", "4"},
    {"hilight", "10", "3", "3"},
    {"hjump", "1", "5", "5"},
    {"hscrlbar", "TRUE", "FALSE", "FALSE"},
    {"hscroll", "TRUE", "FALSE", "FALSE"},
    {"isterm", "^[", "^X", "^X"},
    {"kill", "", RO, ""},
    {"language", "english", RO, "english"},
    {"lastkey", ANY, "65", "65"},
    {"lastmesg", ANY, "a message", "a message"},
    {"line", "second line", "new text", "new text"},
    {"lterm", "", "xy", "xy"},
    {"lwidth", "11", RO, "11"},
    {"match", "", RO, ""},
    {"mmove", "1", "0", "0"},
    {"modeflag", "TRUE", "FALSE", "FALSE"},
    {"msflag", "TRUE", "FALSE", "FALSE"},
    {"newscreen", "FALSE", "TRUE", "TRUE"},
    {"numwind", "1", RO, "1"},
    {"orgcol", "0", "5", "0", FALSE},  // the screen is as wide as the terminal
    {"orgrow", "0", "0", "0"},
    {"os", "UNIX", RO, "UNIX"},
    {"overlap", "2", "3", "3"},
    {"pagelen", "24", "20", "20"},
    {"palette", "", "nonsense", "nonsense"},
    {"paralead", " \t", "-", "-"},
    {"pending", "FALSE", RO, "FALSE"},
    {"popflag", "TRUE", "FALSE", "FALSE"},
    {"popwait", "TRUE", "FALSE", "FALSE"},
    {"posflag", "FALSE", "TRUE", "TRUE"},
    {"progname", "LoomWriter", RO, "LoomWriter"},
    {"ram", "0", RO, "0"},
    {"readhook", "nop", "end-of-line", "end-of-line"},
    {"region", "ERROR", RO, "ERROR"},
    {"replace", "", "new", "new"},
    {"rval", "", "returned", "returned"},
    {"scrname", "MAIN", "OTHER", "MAIN", FALSE},  // no screen of that name: refused
    {"search", "", "pattern", "pattern"},
    {"searchpnt", "0", "2", "2"},
    {"seed", "1", "77", "77"},
    {"softtab", "0", "4", "4"},
    {"sres", "", "HIGH", "", FALSE},
    {"ssave", "TRUE", "FALSE", "FALSE"},
    {"sscroll", "FALSE", "TRUE", "TRUE"},
    {"status", "TRUE", "FALSE", "FALSE"},
    {"sterm", "^[", "^X", "^X"},
    {"syncolor", "TRUE", "FALSE", "FALSE"},
    {"synlimit", "8388608", "1000", "1000"},
    {"syntax", "", "c", "c"},
    {"target", "0", "7", "7"},
    {"time", ANY, RO, ANY},
    {"timeflag", "FALSE", "TRUE", "TRUE"},
    {"tpause", "10", "5", "5"},
    {"undoflag", "TRUE", "FALSE", "FALSE"},
    {"version", "4.00", RO, "4.00"},
    {"vscrlbar", "TRUE", "FALSE", "FALSE"},
    {"wchars", "", "cab", "abc"},
    {"wline", "22", "10", "22", FALSE},  // one window
    {"wraphook", "wrap-word", "newline", "newline"},
    {"writehook", "nop", "", ""},
    {"xpos", "0", "12", "12"},
    {"yankflag", "FALSE", "TRUE", "TRUE"},
    {"ypos", "0", "3", "3"},
};
// clang-format on

// Assigns through the variable's set rule, as set does after finding it.
int assign(const char* name, const char* value) {
  VariableRef ref;
  // A name that is not found gives -1, which is neither TRUE nor FALSE, so a misspelt variable
  // cannot pass for a refused assignment.
  if (findvar(name, &ref, NVSIZE + 1, SCOPE_GLOBAL) != TRUE) return -1;
  return svar(&ref, value);
}

TEST(EnvarTable, IsSortedUniqueAndComplete) {
  // This has to stop the test on a mismatch, since the loop below indexes envar_cases up to
  // NUM_ENVARS and would run past a shorter table. It also makes a new variable fail here until it
  // has a row.
  ASSERT_EQ(sizeof envar_cases / sizeof envar_cases[0], static_cast<std::size_t>(NUM_ENVARS));
  for (int i = 0; i < NUM_ENVARS; ++i) {
    EXPECT_STREQ(envval(i), envar_cases[i].name) << "entry " << i;
    EXPECT_LE(std::strlen(envval(i)), static_cast<std::size_t>(NVSIZE));
    if (i > 0) {
      // Strictly less, so a duplicate name fails as well as a misplaced one. The order is that of
      // the bytes: "cbflags", "cblterm", "cbufname".
      EXPECT_LT(std::strcmp(envval(i - 1), envval(i)), 0) << envval(i);
    }
  }
}

// Each row becomes a test with its own newly constructed editor, so that `before` is checked ahead
// of any assignment made by the row.
class EnvarRule : public ValuesTest, public ::testing::WithParamInterface<EnvarCase> {};

TEST_P(EnvarRule, ReadsAndSets) {
  const EnvarCase& c = GetParam();
  ed.set_text(TEXT);
  const std::string name = std::string("$") + c.name;
  if (c.before != nullptr) {
    // The value is read by two routes: gtenv takes the name without "$", and eval sends the "$"
    // name through the tokenizer and getval. Both must agree, before the assignment and after it.
    EXPECT_EQ(gtenv(c.name), std::string(c.before));
    EXPECT_EQ(eval(name), std::string(c.before)) << "as a token";
  }
  std::string first = gtenv(c.name);
  // For $wchars this assigns "cab" and the reads below expect "abc": `after` is the value as the
  // variable reports it, which need not be the text assigned.
  EXPECT_EQ(assign(name.c_str(), c.value != RO ? c.value : "junk"), c.status);
  if (c.after != nullptr) {
    EXPECT_EQ(gtenv(c.name), std::string(c.after));
    EXPECT_EQ(eval(name), std::string(c.after)) << "as a token";
  }
  // $time is left out because the clock may tick between the two reads. Making one side a
  // std::string compares the text of the names and not their addresses.
  if (c.value == RO && c.name != std::string("time")) {
    EXPECT_EQ(gtenv(c.name), first);
  }
}

INSTANTIATE_TEST_SUITE_P(All, EnvarRule, ::testing::ValuesIn(envar_cases));

TEST_F(ValuesTest, CurcharIsThirteenAtALineEndAndThirteenSplits) {
  ed.set_text("abc|\ndef");
  // The point is behind the last character of its line, where the line end counts as the current
  // character and reads as 13.
  EXPECT_EQ(eval("$curchar"), "13");
  ed.set_text("ab|cd");
  EXPECT_EQ(assign("$curchar", "13"), TRUE);
  // The "c" under the point is replaced, not pushed along: it goes, a line break takes its place,
  // and the point stays in front of the break. With 90 below, "Z" replaces it in the same way.
  EXPECT_EQ(ed.text_with_point(), "ab|\nd");
  ed.set_text("ab|cd");
  EXPECT_EQ(assign("$curchar", "90"), TRUE);
  EXPECT_EQ(ed.text_with_point(), "ab|Zd");
  // View mode refuses the change before any of it is done: the status is FALSE and the "Z" is
  // still there.
  curbp->modes |= MODE_VIEW;
  EXPECT_EQ(assign("$curchar", "65"), FALSE);
  EXPECT_EQ(ed.text_with_point(), "ab|Zd");
}

// Out-of-range values are handled in different ways. $hjump and $mmove take the nearest limit, so
// 500 becomes 79 and 9 becomes 2; $searchpnt falls back to 0 and $hilight to 255; $seed drops the
// sign. The smallest int has no positive counterpart, so -2147483648 becomes 2147483647.
TEST_F(ValuesTest, NumbersAreKeptInTheirRanges) {
  struct {
    const char* name;
    const char* value;
    const char* reads;
  } cases[] = {
      {"$hjump", "0", "1"},        {"$hjump", "500", "79"},  {"$hjump", "-4", "1"},
      {"$mmove", "9", "2"},        {"$mmove", "-1", "0"},    {"$searchpnt", "5", "0"},
      {"$searchpnt", "-1", "0"},   {"$hilight", "16", "16"}, {"$hilight", "17", "255"},
      {"$seed", "-5", "5"},        {"$fcol", "-3", "0"},     {"$hardtab", "3", "3"},
      {"$hardtab", "-1", "3"},     {"$hardtab", "0", "0"},   {"$seed", "-2147483648", "2147483647"},
  };
  // The rows share one editor and their order counts: $hardtab -1 is ignored and reads 3 only
  // because the row before it stored 3. The status is TRUE even where the value was adjusted or
  // ignored.
  for (const auto& c : cases) {
    EXPECT_EQ(assign(c.name, c.value), TRUE) << c.name << " " << c.value;
    EXPECT_EQ(eval(c.name), c.reads) << c.name << " " << c.value;
  }
}

// $status has two words for three statuses, so a macro that reads it cannot tell an aborted
// command from a successful one.
TEST_F(ValuesTest, StatusReadsAbortAsTrue) {
  cmdstatus = ABORT;
  EXPECT_EQ(eval("$status"), "TRUE");
  cmdstatus = FALSE;
  EXPECT_EQ(eval("$status"), "FALSE");
}

TEST_F(ValuesTest, BufferFlagsReplaceOnlyInvisibleAndChanged) {
  // The truncated flag is set beforehand to show that it survives both assignments: 255 adds just
  // the invisible and changed flags to it, and 0 clears just those two.
  curbp->flags = BUF_TRUNCATED;
  // Cleared here and again before the second assignment, so that WIN_MODE can only have been set
  // by the assignment under test.
  curwp->update_flags = 0;
  EXPECT_EQ(assign("$cbflags", "255"), TRUE);
  EXPECT_EQ(curbp->flags, BUF_TRUNCATED | BUF_INVISIBLE | BUF_CHANGED);
  EXPECT_NE(curwp->update_flags & WIN_MODE, 0);
  curwp->update_flags = 0;
  EXPECT_EQ(assign("$cbflags", "0"), TRUE);
  EXPECT_EQ(curbp->flags, BUF_TRUNCATED);
  EXPECT_NE(curwp->update_flags & WIN_MODE, 0);
}

TEST_F(ValuesTest, LineReplacesTheCurrentLineAndKeepsTheOldOneInTheKillRing) {
  ed.set_text("one\ntw|o\nthree");
  EXPECT_EQ(assign("$line", "2nd"), TRUE);
  // The whole line is replaced wherever the point was in it, and the point ends at the start of
  // the new text.
  EXPECT_EQ(ed.text_with_point(), "one\n|2nd\nthree");
  // The line was killed together with its line end, which $kill shows as "\r".
  EXPECT_EQ(eval("$kill"), "two\r");
  EXPECT_EQ(eval("$lwidth"), "3");
}

TEST_F(ValuesTest, RegionIsTheTextBetweenPointAndMark) {
  ed.set_text("ab|cd\nef");
  // The mark goes on the line after the point's, at offset 1, behind the "e". The region therefore
  // runs from "cd" over the line end, read as "\r", to "e".
  curwp->mark_line[0] = curwp->point_line->next;
  curwp->mark_offset[0] = 1;
  EXPECT_EQ(eval("$region"), "cd\re");
}

TEST_F(ValuesTest, MotionVariablesMoveThePoint) {
  ed.set_text("one\ntwo\nth\tree\nfour|");
  EXPECT_EQ(assign("$curline", "3"), TRUE);
  EXPECT_EQ(ed.text_with_point(), "one\ntwo\n|th\tree\nfour");
  // "th" fills columns 0 and 1 and the tab reaches to column 8, so column 8 is offset 3 in the
  // line, just before the "r".
  EXPECT_EQ(assign("$curcol", "8"), TRUE);  // past the tab
  EXPECT_EQ(ed.text_with_point(), "one\ntwo\nth\t|ree\nfour");
  EXPECT_EQ(eval("$curcol"), "8");
  // Lines count from 1, so 0 is refused.
  EXPECT_EQ(assign("$curline", "0"), FALSE);
  EXPECT_EQ(assign("$curcol", "99"), FALSE);  // beyond the line: its end
}

TEST_F(ValuesTest, TargetHandsTheReadFlagsToTheNextCommand) {
  // Reading $target is what picks up the flags of the last command, so the read has to come before
  // the assignment.
  lastflag = CF_LINEMOVE;
  EXPECT_EQ(eval("$target"), "0");
  // With both flag words cleared, the CF_LINEMOVE found at the end cannot be a leftover: the
  // assignment hands on what the read had picked up.
  lastflag = 0;
  thisflag = 0;
  EXPECT_EQ(assign("$target", "12"), TRUE);
  EXPECT_EQ(curgoal, 12);
  EXPECT_EQ(thisflag, CF_LINEMOVE);
}

TEST_F(ValuesTest, UndoflagDiscardsTheUndoListsWhenItChanges) {
  ed.type("abc");
  // Without entries in the list at this point, finding it empty later would prove nothing.
  ASSERT_NE(curbp->undo_list, nullptr);
  EXPECT_EQ(assign("$undoflag", "TRUE"), TRUE);  // no change: kept
  EXPECT_NE(curbp->undo_list, nullptr);
  // Only a real change of the flag drops the list; the equal value assigned above left it alone.
  EXPECT_EQ(assign("$undoflag", "FALSE"), TRUE);
  EXPECT_EQ(curbp->undo_list, nullptr);
  EXPECT_EQ(undoflag, FALSE);
}

TEST_F(ValuesTest, WcharsReplacesTheWordCharacters) {
  // The list replaces the built-in rule instead of adding to it, so "b" stops being a word
  // character. The byte E9 shows that values above 127 are accepted too.
  EXPECT_EQ(assign("$wchars", "-a\xE9"), TRUE);
  EXPECT_EQ(isinword('-'), TRUE);
  EXPECT_EQ(isinword(0xE9), TRUE);
  EXPECT_EQ(isinword('b'), FALSE);
  EXPECT_EQ(eval("$wchars"), "-a\xE9");
  EXPECT_EQ(assign("$wchars", ""), TRUE);
  EXPECT_EQ(isinword('b'), TRUE);  // the built-in rule again
  EXPECT_EQ(eval("$wchars"), "");
}

TEST_F(ValuesTest, WindowVariablesArrangeTheWindows) {
  ASSERT_EQ(splitwind(FALSE, 1), TRUE);
  EXPECT_EQ(eval("$numwind"), "2");
  // The new size is taken relative to the present one, so the test does not depend on how the
  // split divided the rows.
  int rows = curwp->text_rows;
  EXPECT_EQ(assign("$wline", std::to_string(rows + 2).c_str()), TRUE);
  EXPECT_EQ(curwp->text_rows, rows + 2);
  int first = getcwnum();
  // Either window may be current after the split, so the test picks the number of the other one.
  EXPECT_EQ(assign("$curwind", first == 1 ? "2" : "1"), TRUE);
  EXPECT_NE(getcwnum(), first);
  EXPECT_EQ(assign("$curwind", "7"), FALSE);
  EXPECT_EQ(lastmesg, std::string("Window number out of range"));
}

TEST_F(ValuesTest, CwlineMovesThePointToARowOfTheWindow) {
  ed.set_text("a\nb\nc\nd|\ne");
  int before = getwpos();
  EXPECT_EQ(eval("$cwline"), std::to_string(before));
  // Rows count from 1 at the top of the window, so row 2 is the line "b". The point was in column
  // 1, behind the "d", and lands behind the "b".
  EXPECT_EQ(assign("$cwline", "2"), TRUE);
  EXPECT_EQ(getwpos(), 2);
  EXPECT_EQ(ed.text_with_point(), "a\nb|\nc\nd\ne");  // the goal column is kept
}

TEST_F(ValuesTest, ScreenGeometryVariablesRefuseOutOfRange) {
  EXPECT_EQ(assign("$curwidth", "5"), FALSE);
  EXPECT_EQ(assign("$pagelen", "2"), FALSE);
  EXPECT_EQ(assign("$orgcol", "1"), FALSE);
  EXPECT_EQ(assign("$orgrow", "-1"), FALSE);
  // A refused assignment leaves the size as it was, not moved to the nearest permitted one.
  EXPECT_EQ(eval("$curwidth"), "80");
  EXPECT_EQ(eval("$pagelen"), "24");
}

TEST_F(ValuesTest, OrgcolMovesANarrowedScreen) {
  ASSERT_EQ(assign("$curwidth", "60"), TRUE);
  // Origin plus width may not pass the terminal's 80 columns: 20 + 60 = 80 just fits, and 21 + 60
  // = 81 is refused with the old origin kept.
  EXPECT_EQ(assign("$orgcol", "20"), TRUE);
  EXPECT_EQ(eval("$orgcol"), "20");
  EXPECT_EQ(assign("$orgcol", "21"), FALSE);
  EXPECT_EQ(lastmesg, std::string("%Column origin out of range"));
  EXPECT_EQ(eval("$orgcol"), "20");
}

TEST_F(ValuesTest, DeskcolorIgnoresAnUnknownName) {
  // Colour names match in either case and read back in capitals. An unknown name gives TRUE as
  // well, so the status does not show whether the colour changed.
  EXPECT_EQ(assign("$deskcolor", "Cyan"), TRUE);
  EXPECT_EQ(eval("$deskcolor"), "CYAN");
  EXPECT_EQ(assign("$deskcolor", "plaid"), TRUE);
  EXPECT_EQ(eval("$deskcolor"), "CYAN");
}

TEST_F(ValuesTest, HooksTakeCommandsAndProcedures) {
  values_test::text_buffer("[greet]", {"nop"});
  // The name is given without brackets, but the hook reads back as the procedure's buffer name,
  // "[greet]".
  EXPECT_EQ(assign("$readhook", "greet"), TRUE);
  EXPECT_EQ(eval("$readhook"), "[greet]");
  // The status is TRUE even for an unknown name; the message line is the only sign here that
  // nothing was found.
  EXPECT_EQ(assign("$cmdhook", "no-such-thing"), TRUE);  // set_key reports it
  EXPECT_EQ(lastmesg, std::string("[No such function]"));
  EXPECT_EQ(assign("$cmdhook", ""), TRUE);
  EXPECT_EQ(eval("$cmdhook"), "");
  // An empty name unbinds the hook altogether, which differs from the start-up state, where it is
  // bound to the command nop.
  EXPECT_EQ(cmdhook.kind, BIND_NONE);
}

TEST_F(ValuesTest, TextVariablesAreCutToTheirFields) {
  std::string longtext(300, 'n');
  EXPECT_EQ(assign("$cbufname", longtext.c_str()), TRUE);
  // One byte of the field is kept for the terminating null, so 300 characters are cut to NBUFN -
  // 1; the message below is cut to NSTRING - 1 in the same way.
  EXPECT_EQ(std::strlen(curbp->name), static_cast<std::size_t>(NBUFN - 1));
  EXPECT_EQ(assign("$palette", longtext.c_str()), TRUE);
  EXPECT_EQ(eval("$palette"), std::string(48, 'n'));
  EXPECT_EQ(assign("$lastmesg", longtext.c_str()), TRUE);
  EXPECT_EQ(std::strlen(lastmesg), static_cast<std::size_t>(NSTRING - 1));
}

TEST_F(ValuesTest, KillReadsTheFirst127Characters) {
  std::string text(200, 'k');
  // More text is inserted than $kill returns: of these 200 characters the read gives 127.
  for (char ch : text) kinsert(0, ch);
  EXPECT_EQ(eval("$kill"), std::string(127, 'k'));
}

TEST_F(ValuesTest, TimeIsTheClockTextWithoutALineEnd) {
  std::string t = eval("$time");
  // This stops the test on a wrong length, before t[13] is read. "Wed Jun 30 " takes 11 characters
  // and the hour two more, which puts the first colon at index 13.
  ASSERT_EQ(t.size(), 24u) << t;  // "Wed Jun 30 21:49:08 1993"
  EXPECT_EQ(t[13], ':');
  EXPECT_EQ(t.find('\n'), std::string::npos);
}

// ---- the listing

std::vector<std::string> lines_of(const char* name) {
  std::vector<std::string> lines;
  Buffer* bp = bfind(name, FALSE, 0);
  // A missing buffer gives an empty list, which the callers' size checks turn into a failure
  // before they index it.
  if (bp == nullptr) return lines;
  // The lines form a ring closed by the header, which holds no text and ends the walk. The length
  // is passed along with the text, so no terminating null is relied on.
  for (Line* lp = bp->first(); lp != bp->header; lp = lp->next) lines.emplace_back(lp->text(), lp->length());
  return lines;
}

TEST_F(ValuesTest, DescribeVariablesListsEveryVariableAndFrame) {
  popflag = FALSE;  // in a window, so that the test need not page through it
  ASSERT_EQ(set("%count 3"), TRUE);
  // Declared without a value, the variable is listed with nothing after its name.
  ASSERT_EQ(run_command(global_var, "%unset"), TRUE);
  VariableRef ref;
  // Looking up an unknown name in the global scope creates the variable. It has never been given a
  // value, so the listing shows ERROR for it, unlike %unset.
  ASSERT_EQ(findvar("%novalue", &ref, NVSIZE + 1, SCOPE_GLOBAL), TRUE);

  Buffer* proc = values_test::text_buffer("[walk]", {});
  // The parameters come from room() because freeparams() releases them at the end of the test.
  // They are linked in order, %from to %to, and the listing prints them in that order.
  auto* pa = static_cast<Param*>(room(sizeof(Param)));
  auto* pb = static_cast<Param*>(room(sizeof(Param)));
  *pa = Param{pb, "%from"};
  *pb = Param{nullptr, "%to"};
  proc->param_names = pa;
  proc->param_count = 2;
  // The new frame belongs to the procedure, and %step, declared while it is on top, is listed
  // under [walk] and not among the globals.
  ASSERT_EQ(uv_push(3, proc), TRUE);
  ASSERT_EQ(run_command(local_var, "%step"), TRUE);

  EXPECT_EQ(desvars(FALSE, 1), TRUE);
  // The frame is popped before the first check that can leave the test, so a failure there does
  // not leave it behind.
  uv_pop();
  std::vector<std::string> lines = lines_of("Variable list");
  // Guards the fixed indexes and the iterator arithmetic below; the exact number of lines is
  // settled by comparing the tail.
  ASSERT_GE(lines.size(), static_cast<std::size_t>(NUM_ENVARS + 6));
  // Names are padded to 14 characters: "$abbell" has 7 and gets 7 spaces, "$fillcol" has 8 and
  // gets 6. A variable with an empty value keeps the padding, as "%step" does with 9 spaces.
  EXPECT_EQ(lines[0], "$abbell       FALSE");
  EXPECT_EQ(lines[29], "$fillcol      72");
  EXPECT_EQ(lines[NUM_ENVARS - 1], "$ypos         0");
  std::vector<std::string> tail(lines.begin() + NUM_ENVARS, lines.end());
  std::vector<std::string> expected = {
      "",
      "----- Defined in [walk](%from, %to) -----",
      "%step         ",
      "",
      "----- Global User Variables -----",
      "%count        3",
      "%unset        ",
      "%novalue      ERROR",
  };
  EXPECT_EQ(tail, expected);
  EXPECT_EQ(ed.message(), "");
  freeparams(proc);
}

TEST_F(ValuesTest, DescribeVariablesNamesAProcedureWithoutParameters) {
  popflag = FALSE;
  ASSERT_EQ(uv_push(0, values_test::text_buffer("[plain]", {})), TRUE);
  EXPECT_EQ(desvars(FALSE, 1), TRUE);
  uv_pop();
  std::vector<std::string> lines = lines_of("Variable list");
  ASSERT_GT(lines.size(), static_cast<std::size_t>(NUM_ENVARS + 1));
  // A blank line follows the environment variables, so the heading is one further on. Without
  // parameters it has no parentheses.
  EXPECT_EQ(lines[NUM_ENVARS + 1], "----- Defined in [plain] -----");
}

}  // namespace
