// The built-in functions: every function at least once, the boundary cases of the
// arithmetic and string functions, the random generator, and the function listing.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "base/globals.h"
#include "display/display.h"
#include "support/scoped_fs.h"
#include "dispatch/macro/eval.h"
#include "dispatch/macro/values_fixture.h"
#include "support/invariants.h"
#include "text/buffer.h"
#include "base/chartab.h"

namespace {

using values_test::FunctionCase;
using values_test::ValuesTest;

// clang-format off
const FunctionCase function_cases[] = {
    {"&abs -7", "7"},
    {"&abs 7", "7"},
    {"&add 2 &times 3 4", "14"},
    {"&ADD 2 3", "5"},
    {"&addition 2 3", "5"},
    {"&add 2147483647 1", "-2147483648"},
    {"&and TRUE FALSE", "FALSE"},
    {"&and TRUE 1", "TRUE"},
    {"&and FALSE TRUE", "FALSE"},
    {"&ascii ABC", "65"},
    {"&ascii \"\"", "0"},
    {"&ascii \xE9", "233"},
    {"&band 12 10", "8"},
    {"&bnot 0", "-1"},
    {"&bor 12 10", "14"},
    {"&bxor 12 10", "6"},
    {"&cat abc def", "abcdef"},
    {"&chr 65", "A"},
    {"&divide 7 -2", "-3"},
    {"&divide -7 2", "-3"},
    {"&divide 6 3", "2"},
    {"&equal 3 03", "TRUE"},
    {"&equal 3 4", "FALSE"},
    {"&greater 5 4", "TRUE"},
    {"&greater 4 5", "FALSE"},
    {"&isnum 1.5", "TRUE"},
    {"&isnum \" -12 \"", "TRUE"},
    {"&isnum 1.2.3", "FALSE"},
    {"&isnum 12abc", "FALSE"},
    {"&isnum \"\"", "TRUE"},
    {"&isnum +", "TRUE"},
    {"&isnum .", "TRUE"},
    {"&left abcdef 2", "ab"},
    {"&left abc 5", "abc"},
    {"&left abc 0", ""},
    {"&left abc -1", ""},
    {"&length \"hello world\"", "11"},
    {"&length \"\"", "0"},
    {"&less 4 5", "TRUE"},
    {"&less -5 -6", "FALSE"},
    {"&lower \"MiXeD 1\"", "mixed 1"},
    {"&mid abcdef 2 3", "bcd"},
    {"&mid abc 9 2", "c"},
    {"&mid abc 0 2", "ab"},
    {"&mid abc -5 9", "abc"},
    {"&mid abc 2 -1", ""},
    {"&mid \"\" 1 1", ""},
    {"&modulo -7 2", "-1"},
    {"&modulo 7 -2", "1"},
    {"&modulo 7 3", "1"},
    {"&negate 5", "-5"},
    {"&negate -2147483648", "-2147483648"},
    {"&not TRUE", "FALSE"},
    {"&not 0", "TRUE"},
    {"&or FALSE TRUE", "TRUE"},
    {"&or FALSE 0", "FALSE"},
    {"&or TRUE FALSE", "TRUE"},
    {"&reverse abc", "cba"},
    {"&reverse \"\"", ""},
    {"&right abc 5", "abc"},
    {"&right abcdef 2", "ef"},
    {"&right abc -2", ""},
    {"&sequal abc abc", "TRUE"},
    {"&sequal abc ABC", "FALSE"},
    {"&sgreater b a", "TRUE"},
    {"&sgreater \xE9 z", "TRUE"},
    {"&sindex Hello LL", "3"},
    {"&sindex Hello xyz", "0"},
    {"&sindex \"\" a", "0"},
    {"&sindex abc \"\"", "1"},
    {"&sindex aab ab", "2"},
    {"&sless a b", "TRUE"},
    {"&sless b a", "FALSE"},
    {"&sub 10 3", "7"},
    {"&subtract 10 3", "7"},
    {"&subtract -2147483648 1", "2147483647"},
    {"&times 65536 65536", "0"},
    {"&times -3 4", "-12"},
    {"&trim \"ab \t \"", "ab"},
    {"&trim \"  \"", ""},
    {"&true 42", "TRUE"},
    {"&true TRUE", "FALSE"},
    {"&upper \"abc def\"", "ABC DEF"},
    {"&xlate hello lo LO", "heLLO"},
    {"&xlate aaa aa xy", "xxx"},
    {"&xlate abc b \"\"", "ac"},
    {"&indirect \"$version\"", "4.00"},
    {"&bind ^F", "forward-character"},
    {"&bind FN9", "ERROR"},
    {"&env QUILL_TEST_NOSUCH_VARIABLE", ""},
    {"&exist /nonexistent/file", "FALSE"},
    {"&find no-such-file.cmd", ""},
    {"&group 0", ""},
    {"&group 9", ""},
    {"&group 10", "ERROR"},
    {"&group -1", "ERROR"},
    {"&abbrev nosuch", ""},
    {"&call nosuch", "ERROR"},
    {"&mkcol 3", "-1"},
    {"&mkline 3", "0"},
    {"&mkcol 16", "-1"},
};
// clang-format on

class Function : public ValuesTest, public ::testing::WithParamInterface<FunctionCase> {};

// Nested calls are evaluated as arguments: in "&add 2 &times 3 4" the inner call takes 3 and 4,
// and the outer one adds 2 to 12. The table also fixes that a name counts by its first three
// letters in either case, that sums wrap at 32 bits, and that division cuts towards zero, so -7 by
// 2 gives -3 with remainder -1.
TEST_P(Function, GivesItsResult) {
  EXPECT_EQ(eval(GetParam().call), GetParam().result);
  // Text left over would mean that the function took fewer arguments than its case supplies.
  EXPECT_EQ(rest, "") << "every argument is taken";
}

INSTANTIATE_TEST_SUITE_P(All, Function, ::testing::ValuesIn(function_cases));

TEST(FunctionTable, IsSortedAndHasFiftyEntriesOfUpToThreeArguments) {
  for (int i = 0; i < NUM_FUNCS; ++i) {
    EXPECT_STREQ(funval(i), funcs[i].name);
    EXPECT_GE(funcs[i].arguments, 0);
    EXPECT_LE(funcs[i].arguments, 3);
    if (i > 0) {
      // A strict comparison also rules out a name that appears twice.
      EXPECT_LT(std::strcmp(funcs[i - 1].name, funcs[i].name), 0) << funcs[i].name;
      // Names are told apart by their first three letters.
      EXPECT_NE(std::strncmp(funcs[i - 1].name, funcs[i].name, 3), 0) << funcs[i].name;
    }
  }
}

// Two letters are too few to match, although sub and supper both begin with them. The message
// gives the name in lower case even when it was typed in capitals.
TEST_F(ValuesTest, AnUnknownFunctionIsReportedByItsLowerCaseName) {
  EXPECT_EQ(eval("&su 10 3"), "ERROR");
  EXPECT_EQ(lastmesg, std::string("%No such function as 'su'"));
  EXPECT_EQ(eval("&NOSUCH"), "ERROR");
  EXPECT_EQ(lastmesg, std::string("%No such function as 'nosuch'"));
}

TEST_F(ValuesTest, DivisionByZeroIsReportedAndGivesTheErrorValue) {
  // &rnd is in the list because it reduces its random number modulo the argument, so 0 would
  // divide by zero there too.
  for (const char* call : {"&divide 7 0", "&modulo 7 0", "&rnd 0"}) {
    lastmesg[0] = '\0';
    EXPECT_EQ(eval(call), "ERROR") << call;
    EXPECT_EQ(lastmesg, std::string("%Division by Zero is illegal")) << call;
  }
}

// The true quotient, 2147483648, does not fit in an int, and dividing these two values directly is
// undefined in C++. The result wraps to the smallest integer again, whereas &abs stops at the
// largest one.
TEST_F(ValuesTest, TheSmallestIntegerDividedByMinusOneWraps) {
  EXPECT_EQ(eval("&divide -2147483648 -1"), "-2147483648");
  EXPECT_EQ(eval("&modulo -2147483648 -1"), "0");
  EXPECT_EQ(eval("&abs -2147483648"), "2147483647");
}

TEST_F(ValuesTest, AnArgumentThatCannotBeEvaluatedGivesTheErrorValue) {
  // A directive has no value, and that failure passes through the function. It differs from an
  // argument that is simply absent, as the last case shows.
  EXPECT_EQ(eval("&add !if 3"), "ERROR");
  EXPECT_EQ(eval("&length *label"), "ERROR");
  EXPECT_EQ(eval("&add 1"), "1");  // a missing argument reads as empty: 0
}

TEST_F(ValuesTest, NestingIsBoundedSoAHostileLineCannotExhaustTheStack) {
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "&add 1 ";
  eval(deep + "0");  // the innermost call fails, and "ERROR" reads as 0 outside it
  // The message is checked and not the result, because the outer calls carry on adding after the
  // innermost one has failed.
  EXPECT_EQ(lastmesg, std::string("%Expression nested too deeply"));
  EXPECT_FALSE(rest.empty()) << "the tokens beyond the limit are not evaluated";
  std::string fine;
  // Fifty nested calls are within the limit and add fifty ones to 0.
  for (int i = 0; i < 50; ++i) fine += "&add 1 ";
  EXPECT_EQ(eval(fine + "0"), "50");
}

TEST_F(ValuesTest, RandomNumbersFollowTheMinimalStandardGenerator) {
  // Each step multiplies the seed by 16807 and reduces it modulo 2147483647. From 1 this gives
  // 16807 and then 282475249, so both expected results can be worked out by hand.
  ASSERT_EQ(set("$seed 1"), TRUE);
  EXPECT_EQ(eval("&rnd 100"), "8");  // 16807 mod 100 + 1
  EXPECT_EQ(seed, 16807);
  // A negative argument counts by its size, so -100 gives the same range as 100.
  EXPECT_EQ(eval("&rnd -100"), "50");  // 282475249 mod 100 + 1
  EXPECT_EQ(seed, 282475249);
  // The 10,000th number from seed 1 is 1043618065 (Park and Miller's check value).
  seed = 1;
  for (int i = 0; i < 10000; ++i) ernd();
  EXPECT_EQ(seed, 1043618065);
  // The remainder runs from 0 to 5 and 1 is added, so both ends of the range belong to it.
  for (int i = 0; i < 1000; ++i) {
    int r = std::stoi(eval("&rnd 6"));
    ASSERT_GE(r, 1);
    ASSERT_LE(r, 6);
  }
}

// Without this mode case is ignored and "LL" is found at position 3 of "Hello". With it only "ll"
// matches.
TEST_F(ValuesTest, SindexFollowsExactMode) {
  curbp->modes |= MODE_EXACT;
  EXPECT_EQ(eval("&sindex Hello LL"), "0");
  EXPECT_EQ(eval("&sindex Hello ll"), "3");
}

TEST_F(ValuesTest, ResultsAreCutToTheArgumentSize) {
  std::string a(100, 'a');
  std::string b(100, 'b');
  std::string r = eval("&cat " + a + " " + b);
  // A result holds 127 characters: all 100 of the first argument leave room for 27 of the second.
  EXPECT_EQ(r, a + std::string(27, 'b'));
  EXPECT_EQ(eval("&length " + std::string(300, 'x')), "127");
  // Position 90 counts from 1, so characters 90 to 100 remain, which makes 11 although 99 were
  // asked for.
  EXPECT_EQ(eval("&mid " + a + " 90 99"), std::string(11, 'a'));
}

TEST_F(ValuesTest, CaseDeclarationsChangeTheCaseTables) {
  // Both declarations are needed, one for each direction. They return an empty string and work
  // only through the tables that &upper and &lower read.
  EXPECT_EQ(eval("&slower \xE6 \xC6"), "");
  EXPECT_EQ(eval("&supper \xC6 \xE6"), "");
  EXPECT_EQ(eval("&upper \xE6x"), "\xC6X");
  EXPECT_EQ(eval("&lower \xC6X"), "\xE6x");
  // The tables are rebuilt so that the new letter pair does not reach the tests that follow.
  initchars();
}

TEST_F(ValuesTest, MarkFunctionsReadTheCurrentWindowsMarks) {
  ed.set_text("one\nt\two|");
  curwp->mark_line[2] = curwp->point_line;
  // Offset 2 lies behind the "t" and the tab. The tab starts in column 1 and runs to the next
  // multiple of 8, so the mark's column is 8.
  curwp->mark_offset[2] = 2;
  EXPECT_EQ(eval("&mkcol 2"), "8");
  EXPECT_EQ(eval("&mkline 2"), "2");
  // An unset mark and a number out of range are reported with the same message. &mkline then gives
  // 0 and &mkcol -1, values that no real line or column has.
  EXPECT_EQ(eval("&mkline 5"), "0");
  EXPECT_EQ(lastmesg, std::string("No mark 5 in this window"));
  EXPECT_EQ(eval("&mkcol -1"), "-1");
  EXPECT_EQ(lastmesg, std::string("No mark -1 in this window"));
}

TEST_F(ValuesTest, EnvExistAndFindLookOutside) {
  ScopedEnv env("QUILL_TEST_VALUE", std::string("from outside"));
  EXPECT_EQ(eval("&env QUILL_TEST_VALUE"), "from outside");
  std::string file = dir.path() + "/present.cmd";
  FILE* fp = std::fopen(file.c_str(), "w");
  ASSERT_NE(fp, nullptr);
  // The empty file is enough, as both functions ask only whether it exists. &exist answers for the
  // bare name, while &find gives the full path.
  std::fclose(fp);
  EXPECT_EQ(eval("&exist present.cmd"), "TRUE");
  EXPECT_EQ(eval("&find present.cmd"), file);  // found in HOME, searched first
}

TEST_F(ValuesTest, CallRunsAProcedureAndGivesItsReturnValue) {
  // Gives $rval a known value, since a procedure that returns nothing leaves it as it was.
  ASSERT_EQ(set("$rval old"), TRUE);
  values_test::text_buffer("[empty]", {});
  EXPECT_EQ(eval("&call empty"), "old");  // nothing returned: the earlier value
  values_test::text_buffer("[give]", {"!return \"given\""});
  // The procedure runs its own lines while this one is only half read. The reading position must
  // be restored afterwards, or the "x" would be lost.
  EXPECT_EQ(eval("&cat &call give x"), "givenx");  // the calling line goes on after it
}

TEST_F(ValuesTest, KeyboardFunctionsReadKeys) {
  EXPECT_EQ(eval_typed("&gtk", "q"), "q");
  // &gtk gives the key as it was typed, but &gtc reads a whole key sequence and spells it out with
  // its letter in upper case. The literal is split because "f" would otherwise belong to the hex
  // escape.
  EXPECT_EQ(eval_typed("&gtc", "\x18" "f"), "^XF");
  EXPECT_EQ(eval_typed("&gtc", "\x1b" "x"), "M-X");
}

TEST_F(ValuesTest, DescribeFunctionsListsTheFifty) {
  popflag = FALSE;
  EXPECT_EQ(desfunc(FALSE, 1), TRUE);
  Buffer* bp = bfind("Function list", FALSE, 0);
  ASSERT_NE(bp, nullptr);
  EXPECT_NE(bp->flags & BUF_INVISIBLE, 0);
  std::vector<std::string> lines;
  for (Line* lp = bp->first(); lp != bp->header; lp = lp->next) lines.emplace_back(lp->text(), lp->length());
  // The extra line is the empty one that closes the list.
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(NUM_FUNCS + 1));
  EXPECT_EQ(lines[0], "&abbrev");
  EXPECT_EQ(lines[28], "&mid");
  EXPECT_EQ(lines[49], "&xlate");
  EXPECT_EQ(lines[50], "");
  EXPECT_EQ(ed.message(), "");
  // Again: the list is rebuilt, not added to.
  EXPECT_EQ(desfunc(FALSE, 1), TRUE);
  // Counted afresh, since a second listing appended to the first would double the number of lines.
  int count = 0;
  for (Line* lp = bp->first(); lp != bp->header; lp = lp->next) ++count;
  EXPECT_EQ(count, NUM_FUNCS + 1);
}

}  // namespace

namespace {

// Values that sit on the edges of the conversions and of the argument buffers.
std::vector<std::string> edge_values() {
  // The 127 w characters just fill an argument and the 200 z characters exceed it. A lone quote
  // opens a string that swallows the arguments after it, and a bare prefix character is a kind
  // without a name.
  return {"0", "1", "-1", "2", "16", "17", "42", "127", "128", "255", "256", "-2147483648", "2147483647",
          "99999999999", "+5", "-+3", " 7", "1.5", "TRUE", "FALSE", "ERROR", "\"\"", "\"a b\"", "x", "abc",
          "\xE9\xFF\x80", "~t", std::string(127, 'w'), std::string(200, 'z'), "%v", "$fillcol", "&add 1 2",
          "#main", "!if", "*l", "\"", "&", "$", "%"};
}

}  // namespace

TEST_F(ValuesTest, RandomCallsOfEveryFunctionStayInBounds) {
  // The fixed seed repeats the same calls in every run, so a failure can be reproduced.
  std::mt19937 rng(6403);
  std::vector<std::string> values = edge_values();
  auto pick = [&] { return values[rng() % values.size()]; };
  ed.set_text("some|\ntext");
  for (int i = 0; i < 20000; ++i) {
    const UserFunction& fn = funcs[rng() % NUM_FUNCS];
    std::string name = fn.name;
    if (name == "gtc" || name == "gtk") continue;  // they wait for the keyboard
    std::string line = "&" + name;
    // The condition draws a new random bit at each check, but the bit matters only once all the
    // arguments are there. A call therefore gets at most one argument too many.
    for (int a = 0; a < fn.arguments + static_cast<int>(rng() % 2); ++a) line += " " + pick();
    std::string result = eval(line);
    // 127 characters is the most a result may hold, whatever the arguments were.
    ASSERT_LE(result.size(), 127u) << line;
  }
  initchars();  // &slower and &supper were given random characters
}

TEST_F(ValuesTest, RandomAssignmentsLeaveTheEditorWorking) {
  std::mt19937 rng(6303);
  std::vector<std::string> values = edge_values();
  ed.set_text("alpha beta\n\tgamma|\ndelta");
  for (int i = 0; i < 5000; ++i) {
    int index = static_cast<int>(rng() % NUM_ENVARS);
    std::string name = envval(index);
    if (name == "debug" || name == "discmd") continue;  // they change only what is shown
    std::string value = values[rng() % values.size()];
    VariableRef ref;
    ASSERT_EQ(findvar(("$" + name).c_str(), &ref, NVSIZE + 2, SCOPE_LOOKUP), TRUE) << name;
    // The status is ignored because many of these values are bound to be refused. What counts is
    // that buffers and windows stay consistent, whether or not the value was taken.
    svar(&ref, value.c_str());
    for (int j = 0; j < NUM_ENVARS; ++j) gtenv(envval(j));  // every read rule on the new state
    ASSERT_TRUE(invariants::buffers_sound()) << "$" << name << " " << value << ", step " << i;
    ASSERT_TRUE(invariants::windows_tile()) << "$" << name << " " << value << ", step " << i;
    // Redrawing after every step would be slow, so the screen is updated at every 250th step and
    // once more at the end.
    if (i % 250 == 0) update(TRUE);
  }
  update(TRUE);
}
