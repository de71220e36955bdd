// Names read with completion (commands, buffers, file names), the completion lists, the
// search-style prompt, and execute-named-command, typed through the real readers.
#include "input/complete.h"

#include <gtest/gtest.h>
#include <pwd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "commands/motion.h"
#include "base/bounded.h"
#include "base/globals.h"
#include "dispatch/bindcmds.h"
#include "dispatch/bindings.h"
#include "base/keycode.h"
#include "support/scoped_fs.h"
#include "dispatch/macro/namedcmd.h"
#include "support/editor_harness.h"
#include "text/buffer.h"

namespace {

const std::string ESC = "\x1b";
// The test commands are typed in lower case but bound in SetUp with capitals, as KEY_CTLX | 'Q':
// the letter after ^X is folded.
const std::string ASK_COMMAND = "\x18q";  // ^XQ
const std::string ASK_BUFFER = "\x18j";   // ^XJ
const std::string ASK_FILE = "\x18l";     // ^XL
const std::string USE_BUFFER = "\x18t";   // ^XT
const std::string PROMPT = "\x18v";       // ^XV

// What the last prompting test command got back; nullopt for a null answer.
std::optional<std::string> answer;
// Counts prompts that have returned. It stays unchanged while a prompt still waits for keys, which
// is how the tests tell a list being shown from an answer given.
int prompt_calls = 0;

// Copies the text, so the answer outlives the prompt's own storage. A null pointer (aborted, or no
// buffer) stays distinct from an empty string (Enter alone).
void record(const char* s) {
  ++prompt_calls;
  answer = s != nullptr ? std::optional<std::string>(s) : std::nullopt;
}

int ask_command(int, int) {
  record(complete(": name ", nullptr, CMP_COMMAND, 128));
  return TRUE;
}
int ask_buffer(int, int) {
  record(complete("Buffer", "main", CMP_BUFFER, 128));
  return TRUE;
}
int ask_file(int, int) {
  record(gtfilename("Find file"));
  return TRUE;
}
// TRUE lets getcbuf create a buffer that does not exist yet; the name recorded is the one the
// buffer really got.
int use_buffer(int, int) {
  Buffer* bp = getcbuf("Use buffer", nullptr, TRUE);
  record(bp != nullptr ? bp->name : nullptr);
  return TRUE;
}

// mlprompt's arguments and its result.
const char* prompt_default = nullptr;
int prompt_terminator = 0;
int prompt_column = -1;
bool prompt_quiet = false;  // $discmd off (the command loop turns it on before each key)
// Runs as a bound command because discmd must be turned off after the command loop has turned it
// on for the key.
int show_prompt(int, int) {
  if (prompt_quiet) discmd = FALSE;
  prompt_column = mlprompt("Search ", prompt_default, prompt_terminator);
  return TRUE;
}

void bind(int code, CommandFunction fn) { EditorHarness::bind(code, fn); }

// The list is read from its buffer, walking the ring until the header, which holds no text. A list
// buffer that was never made and one that is empty both give an empty vector.
std::vector<std::string> completion_list() {
  std::vector<std::string> lines;
  Buffer* bp = bfind("[Completion list]", FALSE, 0);
  if (bp == nullptr) return lines;
  for (Line* lp = bp->first(); lp != bp->header; lp = lp->next) lines.emplace_back(lp->text(), lp->length());
  return lines;
}

// The expected list, in the order of the names table, so comparing it with completion_list checks
// the order too. rfind with position 0 matches at the start of the name alone, and an empty prefix
// matches every command.
std::vector<std::string> commands_beginning(const std::string& prefix) {
  std::vector<std::string> out;
  for (int i = 0; i < numfunc; ++i)
    if (std::string(names[i].name).rfind(prefix, 0) == 0) out.emplace_back(names[i].name);
  return out;
}

// Keys typed through the harness reach the real command loop, which runs one of the bound test
// commands; that command prompts and leaves its result in the globals above. The globals outlive a
// test, so SetUp clears the answer and the count each time.
class Completion : public ::testing::Test {
 protected:
  void SetUp() override {
    answer.reset();
    prompt_calls = 0;
    bind(KEY_CTLX | 'Q', ask_command);
    bind(KEY_CTLX | 'J', ask_buffer);
    bind(KEY_CTLX | 'L', ask_file);
    bind(KEY_CTLX | 'T', use_buffer);
    bind(KEY_CTLX | 'V', show_prompt);
    popflag = FALSE;  // lists in a window, so that nothing waits for a key
  }
  EditorHarness ed;
};

struct CommandCase {
  const char* name;
  std::string keys;  // typed after the prompt appeared
  std::optional<std::string> expected;
};
// Makes googletest name a failing case by its title instead of dumping its bytes.
void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

class CommandName : public Completion, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(CommandName, Answer) {
  ed.type(ASK_COMMAND + GetParam().keys);
  // Exactly one: the keys must have finished the prompt, and none left over may have started
  // another.
  ASSERT_EQ(prompt_calls, 1) << "the prompt did not return; message: " << ed.message();
  EXPECT_EQ(answer, GetParam().expected);
}

// In "next- l " the first space finds several commands and lists them; the l leaves next-line
// alone, which the second space completes and returns. In "nexx\x7ft-line" the rubout takes back
// the second x. In "goto line" the space turns "goto" into "goto-", and typing goes on from there.
// Enter returns the text as it stands, so "gotox" is an answer though no command has that name.
INSTANTIATE_TEST_SUITE_P(
    Keys, CommandName,
    ::testing::Values(
        CommandCase{"UniquePrefixCompletesAtOnce", "exc ", "exchange-point-and-mark"},
        CommandCase{"TabCompletesToo", "set-m\t", "set-mark"},
        CommandCase{"AmbiguousPrefixWaitsThenCompletes", "next- l ", "next-line"},
        CommandCase{"TypedInFull", "goto-line\r", "goto-line"},
        CommandCase{"NotACommandIsStillTheAnswer", "gotox\r", "gotox"},
        CommandCase{"EnterAlone", "\r", ""},
        CommandCase{"Backspace", "nexx\x7ft-line\r", "next-line"},
        CommandCase{"CtrlUStartsAgain", "abc\x15set-m ", "set-mark"},
        CommandCase{"ControlAndFunctionKeysIgnored", "se\x01" + ESC + "[At-m ", "set-mark"},
        CommandCase{"SpaceCompletesMidName", "goto line\r", "goto-line"},
        CommandCase{"Abort", "abc\x07", std::nullopt},
        CommandCase{"AnswerCutAt128", std::string(130, 'a') + "\r", std::string(128, 'a')}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Completion, AmbiguousPrefixShowsTheListAndKeepsTheText) {
  ed.type(ASK_COMMAND + "next-");
  EXPECT_EQ(ed.message(), ": name next-");
  ed.type(" ");
  // The prompt is still waiting: the space listed the candidates and returned nothing.
  EXPECT_EQ(prompt_calls, 0);
  EXPECT_EQ(completion_list(), commands_beginning("next-"));
  ASSERT_GE(completion_list().size(), 2u);
  EXPECT_EQ(ed.message(), ": name next-");
  EXPECT_NE(ed.rows_text().find("next-line"), std::string::npos) << ed.rows_text();
  Buffer* list = bfind("[Completion list]", FALSE, 0);
  EXPECT_TRUE(list->flags & BUF_INVISIBLE);
}

TEST_F(Completion, NamePrefixOfOthersIsNotCompletedPast) {
  // goto-line and goto-mark share "goto-": completion stops there.
  ed.type(ASK_COMMAND + "got ");
  // The space added "o-", the part the candidates share, and then listed them because more than
  // one was left.
  EXPECT_EQ(ed.message(), ": name goto-");
  EXPECT_EQ(completion_list(), commands_beginning("goto-"));
}

TEST_F(Completion, QuestionMarkListsEverythingWhenNothingIsTyped) {
  ed.type(ASK_COMMAND + "?");
  EXPECT_EQ(completion_list(), commands_beginning(""));
  EXPECT_EQ(static_cast<int>(completion_list().size()), numfunc);
  ed.type("zz ");
  // Without a candidate the bell rings and the list is emptied, but the typed text stays for
  // correction.
  EXPECT_EQ(ed.bells(), 1);  // no candidate
  EXPECT_TRUE(completion_list().empty());
  EXPECT_EQ(ed.message(), ": name zz");
}

TEST_F(Completion, PoppedUpListGivesTheKeyBackToThePrompt) {
  popflag = TRUE;
  ed.type(ASK_COMMAND + "next- ");
  // A popped-up list is drawn from the top row of the screen; "next-buffer" is 11 characters.
  EXPECT_EQ(ed.row(0).substr(0, 11), "next-buffer") << ed.rows_text();
  ed.type("l");  // ends the pop-up and is typed into the answer
  EXPECT_EQ(ed.message(), ": name next-l");
  ed.type(" ");
  EXPECT_EQ(answer, "next-line");
}

TEST_F(Completion, BufferNames) {
  for (const char* name : {"alpha", "alpine", "beta"}) bfind(name, TRUE, 0);
  ed.type(ASK_BUFFER);
  EXPECT_EQ(ed.message(), "Buffer[main]:");
  // alpha and alpine part after "alp", so the tab can add nothing and lists the two; beta does not
  // fit. The h then leaves alpha alone.
  ed.type("alp\t");
  EXPECT_EQ(ed.message(), "Buffer[main]: alp");
  EXPECT_EQ(completion_list(), (std::vector<std::string>{"alpha", "alpine"}));
  ed.type("h ");
  EXPECT_EQ(answer, "alpha");

  ed.type(ASK_BUFFER + "\r");
  EXPECT_EQ(answer, "main");  // the default itself
  // Enter does not complete: "b" comes back as typed although beta begins with it.
  ed.type(ASK_BUFFER + "b\r");
  EXPECT_EQ(answer, "b");
}

TEST_F(Completion, GetcbufCreatesOnlyNamedBuffers) {
  ed.type(USE_BUFFER + "fresh\r");
  EXPECT_EQ(answer, "fresh");
  ASSERT_NE(bfind("fresh", FALSE, 0), nullptr);
  EXPECT_EQ(bfind("fresh", FALSE, 0)->flags, 0);

  ed.type(USE_BUFFER + "\r");
  // Enter alone yields no buffer, and none with an empty name may be left behind.
  EXPECT_EQ(answer, std::nullopt);
  EXPECT_EQ(bfind("", FALSE, 0), nullptr);

  // 128 characters are read; a buffer name holds 127 of them.
  ed.type(USE_BUFFER + std::string(130, 'q') + "\r");
  EXPECT_EQ(answer, std::string(127, 'q'));
}

TEST_F(Completion, FilePromptOffersTheBuffersFile) {
  copy_field(curbp->file_name, "/tmp/x");
  ed.type(ASK_FILE);
  EXPECT_EQ(ed.message(), "Find file[/tmp/x]:");
  ed.type("\r");
  EXPECT_EQ(answer, "/tmp/x");

  // Without a file name there is no default, and the brackets go too.
  curbp->file_name[0] = '\0';
  ed.type(ASK_FILE);
  EXPECT_EQ(ed.message(), "Find file:");
  // 300 characters are typed and the first 256 kept.
  ed.type(std::string(300, 'f') + "\r");
  EXPECT_EQ(answer, std::string(256, 'f'));
}

// The path in d is taken from here, so here must be declared first. SetUp has to call the base
// version itself, or the test keys would not be bound.
class FileCompletion : public Completion {
 protected:
  void SetUp() override {
    Completion::SetUp();
    for (const char* f : {"src/main.cpp", "src/make.txt", "src/sub/x", "readme"}) here.file(f);
  }
  ScopedDir here;
  std::string d = here.path();
};

TEST_F(FileCompletion, CompletesAlongTheDirectory) {
  ed.type(ASK_FILE + d + "/src/mai\t");
  EXPECT_EQ(answer, d + "/src/main.cpp");

  ed.type(ASK_FILE + d + "/src/ma\t");
  // Still 1 from the first prompt: the second has not returned.
  EXPECT_EQ(prompt_calls, 1);
  EXPECT_EQ(ed.message(), "Find file: " + d + "/src/ma");
  std::vector<std::string> list = completion_list();
  // Directory entries come in no fixed order, so both sides are compared sorted.
  std::sort(list.begin(), list.end());
  EXPECT_EQ(list, (std::vector<std::string>{d + "/src/main.cpp", d + "/src/make.txt"}));

  // A single directory is not a complete match: its contents are listed next.
  ed.type("\x15" + d + "/src/s ");
  EXPECT_EQ(ed.message(), "Find file: " + d + "/src/sub/");
  list = completion_list();
  std::sort(list.begin(), list.end());
  EXPECT_EQ(list, (std::vector<std::string>{d + "/src/sub/../", d + "/src/sub/./", d + "/src/sub/x"}));
  ed.type("x ");
  EXPECT_EQ(answer, d + "/src/sub/x");
}

TEST_F(FileCompletion, BareNamesInTheCurrentDirectory) {
  ed.type(ASK_FILE + "rea ");
  EXPECT_EQ(answer, "readme");
  // A name that fits nothing rings the bell but remains a valid answer, as for a file yet to be
  // made.
  ed.type(ASK_FILE + "nothing-like-it ");
  EXPECT_EQ(ed.bells(), 1);
  ed.type("\r");
  EXPECT_EQ(answer, "nothing-like-it");
}

struct ExpandCase {
  const char* name;
  std::string typed;     // "/" is typed after it
  std::string expected;  // "{home}" stands for HOME, "{dir}" for the directory above it
};
void PrintTo(const ExpandCase& c, std::ostream* os) { *os << c.name; }

class Expansion : public Completion, public ::testing::WithParamInterface<ExpandCase> {};

// The slash typed after the start sets off the expansion, so the message shows the expanded path
// before Enter is pressed.
TEST_P(Expansion, OfTheTypedStart) {
  ScopedDir here;
  std::string home = here.dir("home/alice");
  ScopedEnv h("HOME", home);
  ScopedEnv empty("QUILL_EMPTY_VALUE", "");
  ScopedEnv unset("QUILL_NOT_SET", std::nullopt);
  std::string expected = GetParam().expected;
  // HOME is home/alice below the scratch directory, so {dir} is that directory's home. The
  // expected text is built here because the path is not known when the table is written.
  for (auto [token, value] : {std::pair{std::string("{home}"), home}, {std::string("{dir}"), here.path() + "/home"}})
    if (std::size_t at = expected.find(token); at != std::string::npos) expected.replace(at, token.size(), value);

  ed.type(ASK_FILE + GetParam().typed + "/");
  EXPECT_EQ(ed.message(), "Find file: " + expected);
  ed.type("\r");
  EXPECT_EQ(answer, expected);
}

// An unknown user is looked for beside HOME: ~nosuchuser-quill/ becomes
// .../home/nosuchuser-quill/. An empty or unset variable leaves just the typed slash. In "~/x/"
// the first slash expands the tilde and the second adds itself.
INSTANTIATE_TEST_SUITE_P(
    Keys, Expansion,
    ::testing::Values(ExpandCase{"Tilde", "~", "{home}/"},
                      ExpandCase{"HomeVariable", "$HOME", "{home}/"},
                      ExpandCase{"UnknownUserBesideHome", "~nosuchuser-quill", "{dir}/nosuchuser-quill/"},
                      ExpandCase{"EmptyVariableIsTheRoot", "$QUILL_EMPTY_VALUE", "/"},
                      ExpandCase{"UnsetVariableIsTheRoot", "$QUILL_NOT_SET", "/"},
                      ExpandCase{"DollarAloneIsACharacter", "$", "$/"},
                      ExpandCase{"TildeLaterIsACharacter", "a~", "a~/"},
                      ExpandCase{"SecondSlashIsPlain", "~/x", "{home}/x/"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Completion, TildeUserIsThatUsersHome) {
  const passwd* pw = getpwnam("root");
  if (pw == nullptr) GTEST_SKIP() << "no user root";
  // Copied at once, as a later password lookup may overwrite what getpwnam returned.
  std::string dir = pw->pw_dir;
  ed.type(ASK_FILE + "~root/\r");
  // A home that is itself "/" must not end in two slashes.
  EXPECT_EQ(answer, dir.back() == '/' ? dir : dir + "/");
}

TEST_F(Completion, TildeWithoutHomeIsACharacter) {
  ScopedEnv h("HOME", std::nullopt);
  ed.type(ASK_FILE + "~/\r");
  EXPECT_EQ(answer, "~/");
}

struct PromptCase {
  const char* name;
  const char* dflt;
  int terminator;
  std::string shown;
};
void PrintTo(const PromptCase& c, std::ostream* os) { *os << c.name; }

class SearchPrompt : public Completion, public ::testing::WithParamInterface<PromptCase> {};

// The table below holds a bare pointer into this string, so it has to live as long as the cases
// do.
const std::string long_default(70, 'd');

TEST_P(SearchPrompt, Form) {
  prompt_default = GetParam().dflt;
  prompt_terminator = GetParam().terminator;
  ed.type(PROMPT);
  EXPECT_EQ(ed.message(), GetParam().shown);
  // The column counts the space after the colon, which the message does not show: "Search <NL>:"
  // is 12 characters and leaves the cursor at 13.
  EXPECT_EQ(prompt_column, static_cast<int>(GetParam().shown.size()) + 1);  // after ": "
}

// In LongDefault "Search [" takes 8 columns, so 56 of the 70 characters fit before column 64,
// where the "$" stands for the rest. The bracket and terminator are still shown after the cut.
INSTANTIATE_TEST_SUITE_P(
    Keys, SearchPrompt,
    ::testing::Values(PromptCase{"DefaultAndMeta", "abc", KEY_CTRL | '[', "Search [abc]<META>:"},
                      PromptCase{"EmptyDefaultAndNewline", "", KEY_CTRL | 'M', "Search <NL>:"},
                      PromptCase{"NoDefaultOtherKey", nullptr, KEY_CTRL | 'S', "Search <^S>:"},
                      PromptCase{"DefaultInVisibleForm", "a\rb\x01", KEY_META | 'X', "Search [a<NL>b^A]<M-X>:"},
                      // The default is cut with "$" when it reaches column 64.
                      PromptCase{"LongDefault", long_default.c_str(), KEY_CTRL | '[',
                                 "Search [" + std::string(56, 'd') + "$]<META>:"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Completion, SearchPromptSilentWithoutDiscmd) {
  prompt_default = "abc";
  prompt_terminator = KEY_CTRL | '[';
  prompt_quiet = true;
  ed.type(PROMPT);
  // A global, so it is put back for the tests that follow.
  prompt_quiet = false;
  EXPECT_EQ(prompt_column, 0);
  EXPECT_EQ(ed.message(), "");
}

// ---- execute-named-command ----

class NamedCommand : public Completion {
 protected:
  void SetUp() override {
    Completion::SetUp();
    bind(KEY_META | 'X', namedcmd);
  }
};

// The argument given before M-X passes to the named command: the point goes from 0 to 1, then by 3
// to 4, then back by 2 to 2. The literals "\x15" and "3" are kept apart because the hex escape
// would otherwise take in the digit.
TEST_F(NamedCommand, RunsTheCommandWithTheArgumentItReceived) {
  EditorHarness::set_text("|abcdef");
  ed.type(ESC + "x");
  EXPECT_EQ(ed.message(), ":");
  ed.type("forward-character\r");
  EXPECT_EQ(EditorHarness::text_with_point(), "a|bcdef");
  ed.type("\x15" "3" + ESC + "xforw ");  // ^U 3 M-X, completed at once
  EXPECT_EQ(EditorHarness::text_with_point(), "abcd|ef");
  ed.type(ESC + "2" + ESC + "xbackward-character\r");
  EXPECT_EQ(EditorHarness::text_with_point(), "ab|cdef");
}

// A name without a command is refused after it was answered, while ^G ends the prompt itself; the
// messages differ.
TEST_F(NamedCommand, Refusals) {
  ed.type(ESC + "xno-such-command\r");
  EXPECT_EQ(ed.message(), "[No such function]");
  ed.type(ESC + "xforw\x07");
  EXPECT_EQ(ed.message(), "[Aborted]");
}

}  // namespace
