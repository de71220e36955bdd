// The binding commands typed through the real readers, the binding listing, help, and
// the search-path lookup.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "commands/buffercmds.h"
#include "commands/motion.h"
#include "input/kbdmacro.h"
#include "commands/corecmds.h"
#include "base/globals.h"
#include "dispatch/bindcmds.h"
#include "platform/selfpath.h"
#include "base/keycode.h"
#include "support/scoped_fs.h"
#include "support/editor_harness.h"
#include "text/buffer.h"

namespace fs = std::filesystem;

namespace {

// Types the binding commands into a running editor and checks the key table, the message line and
// the buffer that holds the listing. The tests on the BindingCommands fixture share keytab, whose
// entries stand without gaps from slot 0 up to the first BIND_NONE, and the helpers below rely on
// that order. The later tests look files up in directories and environments of their own, adding
// or removing files to show which place is tried first.
const std::string ESC = "\x1b";
const std::string BIND = ESC + "k";           // M-K bind-to-key
const std::string UNBIND = ESC + "\x0b";      // M-^K unbind-key
const std::string DESCRIBE = "\x18?";         // ^X? describe-key
const std::string MACRO = "\x18\x0b";         // ^X^K macro-to-key
// ESC is joined with + because in one literal the letter a would be read as another hex digit of
// \x1b.
const std::string APROPOS = ESC + "a";        // M-A apropos
const std::string LISTING = "\x18\x04";       // ^X^D, describe-bindings here
const std::string HELP = ESC + "?";           // M-? help
const std::string CTLX_Q = "\x18q";           // ^XQ: bound to nothing by default
// The same key as CTLX_Q in the form the table stores: the q is typed in lower case but bound as
// 'Q'.
const int CTLX_Q_CODE = KEY_CTLX | 'Q';


// A failed ASSERT leaves only this helper; the test that called it runs on.
void bind(int code, CommandFunction fn) { ASSERT_EQ(addbinding(KeyBinding{code, BIND_COMMAND, {fn}}), TRUE); }

// The binding commands on the keys the default table gives them.
void bind_commands() {
  bind(KEY_META | 'K', bindtokey);
  bind(KEY_META | KEY_CTRL | 'K', unbindkey);
  bind(KEY_CTLX | '?', deskey);
  bind(KEY_CTLX | KEY_CTRL | 'K', macrotokey);
  bind(KEY_META | 'A', apro);
  bind(KEY_CTLX | KEY_CTRL | 'D', desbind);
  bind(KEY_META | '?', help);
}

// The bound on n lets a full table count as MAX_BINDINGS instead of running past it.
int live_bindings() {
  int n = 0;
  while (n < MAX_BINDINGS && keytab[n].kind != BIND_NONE) ++n;
  return n;
}

int slot_of(int code) {
  for (int i = 0; i < live_bindings(); ++i)
    if (keytab[i].code == code) return i;
  return -1;
}

// Fills the table to MAX_BINDINGS with keys nobody types.
void fill_table() {
  // The low byte tells the first 256 codes apart. From i = 256 it starts again at 0, and KEY_MOUSE
  // keeps those codes different from the earlier ones.
  for (int slot = live_bindings(), i = 0; slot < MAX_BINDINGS; ++slot, ++i)
    keytab[slot] = KeyBinding{KEY_ALT | KEY_SHIFT | KEY_FUNC | (i < 256 ? 0 : KEY_MOUSE) | (i & 0xFF), BIND_COMMAND, {nullproc}};
  // The table has one entry beyond MAX_BINDINGS, which stays BIND_NONE so that a scan of a full
  // table still finds an end.
  keytab[MAX_BINDINGS] = KeyBinding{0, BIND_NONE, {nullptr}};
}

// A buffer that does not exist gives an empty list, the same as a buffer without lines; tests that
// care ask bfind themselves.
std::vector<std::string> lines_of(const char* bufname) {
  std::vector<std::string> lines;
  Buffer* bp = bfind(bufname, FALSE, 0);
  if (bp == nullptr) return lines;
  for (Line* lp = bp->first(); lp != bp->header; lp = lp->next) lines.emplace_back(lp->text(), lp->length());
  return lines;
}

// The lines of one entry of the binding listing.
std::vector<std::string> entry_lines(const std::vector<std::string>& lines, const std::string& name) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // A name shorter than the 25 columns must be followed by a blank or the end of the line, so
    // that "set-mark" does not match a longer name starting the same way. Longer names are matched
    // by their beginning alone.
    if (lines[i].compare(0, name.size(), name) != 0 || (lines[i].size() > name.size() && lines[i][name.size()] != ' ' && name.size() < 25))
      continue;
    // Further keys of an entry stand on lines that begin with 25 blanks, so they are taken along
    // until a line with a name comes.
    out.push_back(lines[i]);
    while (i + 1 < lines.size() && lines[i + 1].compare(0, 25, std::string(25, ' ')) == 0) out.push_back(lines[++i]);
    break;
  }
  return out;
}

std::string padded(const std::string& name, const std::string& key) {
  // The key starts in column 25: "set-mark" has 8 characters and gets 17 blanks, and an empty name
  // gives the 25 blanks of a continuation line.
  return name + std::string(name.size() < 25 ? 25 - name.size() : 1, ' ') + key;  // a blank at least
}

class BindingCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    bind_commands();
    popflag = FALSE;  // lists in a window, so that nothing waits for a key
  }
  // Built before SetUp runs, so the bindings above are made in an editor that has already started.
  EditorHarness ed;
};

TEST_F(BindingCommands, BindToKeyBindsAndEchoes) {
  EditorHarness::set_text("|abc");
  ed.type(BIND + "forward-character\r");
  EXPECT_EQ(ed.message(), ": bind-to-key forward-character");
  // The prompt takes this key as the one to bind. Typed again below, the same key runs the command
  // and moves the point.
  ed.type(CTLX_Q);
  EXPECT_EQ(ed.message(), ": bind-to-key forward-character ^XQ");
  ASSERT_NE(getbind(CTLX_Q_CODE), nullptr);
  EXPECT_STREQ(getfname(getbind(CTLX_Q_CODE)), "forward-character");
  ed.type(CTLX_Q);
  EXPECT_EQ(EditorHarness::text_with_point(), "a|bc");
}

TEST_F(BindingCommands, UniquePrefixCompletesAndAsksForTheKeyAtOnce) {
  // The blank completes "sp" to its only match and ends the name, so no Enter is typed and the
  // next key is the one to bind.
  ed.type(BIND + "sp ");
  EXPECT_EQ(ed.message(), ": bind-to-key split-current-window");
  ed.type(CTLX_Q);
  EXPECT_STREQ(getfname(getbind(CTLX_Q_CODE)), "split-current-window");
}

TEST_F(BindingCommands, BindToKeyRefusals) {
  int before = live_bindings();
  ed.type(BIND + "no-such-command\r");
  EXPECT_EQ(ed.message(), "[No such function]");
  ed.type(BIND + "forw\x07");
  EXPECT_EQ(ed.message(), "[Aborted]");
  // Neither the unknown name nor the abort with ^G may leave a new entry behind.
  EXPECT_EQ(live_bindings(), before);
}

TEST_F(BindingCommands, RebindingABoundKeyReusesItsSlot) {
  int slot = slot_of(KEY_CTRL | 'F');
  ASSERT_GE(slot, 0);
  int before = live_bindings();
  // The last character is ^F, read as the key to bind. The slot and the count staying the same
  // show that the entry was replaced, not added a second time.
  ed.type(BIND + "backward-character\r\x06");
  EXPECT_EQ(slot_of(KEY_CTRL | 'F'), slot);
  EXPECT_EQ(keytab[slot].target.command, backchar);
  EXPECT_EQ(live_bindings(), before);
}

TEST_F(BindingCommands, FullTableRefusesNewKeysButNotRebinding) {
  fill_table();
  ed.type(BIND + "forward-character\r" + CTLX_Q);
  EXPECT_EQ(ed.message(), "Binding table FULL!");
  EXPECT_EQ(getbind(CTLX_Q_CODE), nullptr);
  EXPECT_EQ(live_bindings(), MAX_BINDINGS);

  ed.type(BIND + "backward-character\r\x06");  // ^F is bound: replaced in place
  EXPECT_EQ(getbind(KEY_CTRL | 'F')->target.command, backchar);

  ed.type(UNBIND + "\x01");  // ^A
  EXPECT_EQ(live_bindings(), MAX_BINDINGS - 1);
  ed.type(BIND + "forward-character\r" + CTLX_Q);
  // Unbinding ^A closed the gap with the last entry, so the free slot is at the end of the table
  // and the new key goes there.
  EXPECT_EQ(slot_of(CTLX_Q_CODE), MAX_BINDINGS - 1);
  // Filling the last slot must not overwrite the end mark behind it.
  EXPECT_EQ(keytab[MAX_BINDINGS].kind, BIND_NONE);
}

TEST_F(BindingCommands, UnbindingSlotZeroMovesTheLastBindingThere) {
  // A small table of known order: end-of-line has ^B (slot 1) and ^C (the last slot).
  for (KeyBinding& kb : keytab) kb = KeyBinding{0, BIND_NONE, {nullptr}};
  bind(KEY_CTRL | 'A', gotobol);
  bind(KEY_CTRL | 'B', gotoeol);
  // The table was emptied, so the two prefix keys have to be bound again before sequences starting
  // with ESC or ^X can be typed.
  bind(KEY_CTRL | '[', meta);
  bind(KEY_CTRL | 'X', cex);
  bind_commands();
  // Four bindings and the seven of bind_commands fill slots 0 to 10, so ^C lands in slot 11.
  bind(KEY_CTRL | 'C', gotoeol);

  ed.type(LISTING);
  EXPECT_EQ(entry_lines(lines_of("Binding list"), "end-of-line"),
            (std::vector<std::string>{padded("end-of-line", "^B"), padded("", "^C")}));

  ed.type(UNBIND + "\x01");
  // ^C moved from slot 11 to slot 0. The listing gives keys in table order, so ^C now comes before
  // ^B, which is still in slot 1.
  EXPECT_EQ(keytab[0].code, KEY_CTRL | 'C');
  EXPECT_EQ(getbind(KEY_CTRL | 'A'), nullptr);
  ed.type(LISTING);
  EXPECT_EQ(entry_lines(lines_of("Binding list"), "end-of-line"),
            (std::vector<std::string>{padded("end-of-line", "^C"), padded("", "^B")}));
}

TEST_F(BindingCommands, UnbindKeyOfAnUnboundKey) {
  ed.type(UNBIND + CTLX_Q);
  EXPECT_EQ(ed.message(), "[Key not bound]");
}

TEST_F(BindingCommands, AbortCommandMovesToItsNewKey) {
  ed.type(BIND + "abort-command\r\x1d");  // ^]
  EXPECT_EQ(abortc, KEY_CTRL | ']');
  // Binding abort-command takes it off its old key, and abortc follows, since the prompts compare
  // typed keys with it.
  EXPECT_EQ(getbind(KEY_CTRL | 'G'), nullptr);
  EXPECT_EQ(getbind(KEY_CTRL | ']')->target.command, ctrlg);

  ed.type(BIND + "forw\x07");  // ^G no longer ends the prompt
  // The prompt is still open here and waits for the new abort key.
  EXPECT_EQ(ed.message(), ": bind-to-key forw");
  ed.type("\x1d");
  EXPECT_EQ(ed.message(), "[Aborted]");
}

TEST_F(BindingCommands, SecondMetaKeyBecomesTheTerminatorOnly) {
  ed.type(BIND + "meta-prefix\r\x1d");
  // Unlike abort-command, meta-prefix keeps its old key: both run meta, but only the new one ends
  // input in prompts and searches.
  EXPECT_EQ(getbind(KEY_CTRL | '[')->target.command, meta);
  EXPECT_EQ(getbind(KEY_CTRL | ']')->target.command, meta);
  EXPECT_EQ(sterm, KEY_CTRL | ']');
  EXPECT_EQ(isterm, KEY_CTRL | ']');
  // In a name prompt the terminator completes.
  ed.type(BIND + "exc\x1d");
  EXPECT_EQ(ed.message(), ": bind-to-key exchange-point-and-mark");
  ed.type(CTLX_Q);
  EXPECT_STREQ(getfname(getbind(CTLX_Q_CODE)), "exchange-point-and-mark");
}

// key is what is typed after the describe-key sequence, and message is what follows the echoed
// command name.
struct DescribeCase {
  const char* name;
  std::string key;
  std::string message;
};
// GoogleTest finds this by argument lookup and prints the case's name instead of the bytes of the
// struct.
void PrintTo(const DescribeCase& c, std::ostream* os) { *os << c.name; }

// Adds the parameter to the existing fixture, so its SetUp still binds describe-key before each
// case.
class DescribeKey : public BindingCommands, public ::testing::WithParamInterface<DescribeCase> {};

TEST_P(DescribeKey, NamesTheBinding) {
  ed.type(DESCRIBE + GetParam().key);
  EXPECT_EQ(ed.message(), ": describe-key " + GetParam().message);
}

// The case name becomes part of the test name, so it may hold only letters and digits. MetaKey
// types a small g and expects M-G.
INSTANTIATE_TEST_SUITE_P(
    Keys, DescribeKey,
    ::testing::Values(DescribeCase{"Command", "\x06", "^F forward-character"},
                      DescribeCase{"MetaKey", ESC + "g", "M-G goto-line"},
                      DescribeCase{"Unbound", CTLX_Q, "^XQ Not Bound"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(BindingCommands, MacroToKeyBindsTheProcedureBuffer) {
  // Procedures live in buffers named in brackets: the user types "tidy" and the command looks for
  // "[tidy]".
  Buffer* proc = bfind("[tidy]", TRUE, BUF_INVISIBLE);
  ed.type(MACRO + "tidy\r");
  EXPECT_EQ(ed.message(), ": macro-to-key tidy");
  ed.type(CTLX_Q);
  EXPECT_EQ(ed.message(), ": macro-to-key tidy ^XQ");
  const KeyBinding* kb = getbind(CTLX_Q_CODE);
  ASSERT_NE(kb, nullptr);
  EXPECT_EQ(kb->kind, BIND_PROCEDURE);
  EXPECT_EQ(kb->target.procedure, proc);
  // transbind gets a writable character array; the temporary string holding it lives until the
  // comparison is done.
  EXPECT_STREQ(transbind(std::string("^XQ").data()), "[tidy]");
}

TEST_F(BindingCommands, MacroToKeyNeedsTheProcedure) {
  ed.type(MACRO + "untidy\r");
  EXPECT_EQ(ed.message(), "Macro not defined");
  ed.type(MACRO + "\r");
  EXPECT_EQ(ed.message(), "");  // an empty answer is returned as the prompt's status
  EXPECT_EQ(getbind(CTLX_Q_CODE), nullptr);
}

TEST_F(BindingCommands, MacroToKeyNameTooLongForItsBufferFindsNothing) {
  // "[" + 126 characters + "]" cannot be a buffer name; cut, it would name this buffer.
  std::string name(126, 'a');
  bfind(("[" + name).c_str(), TRUE, BUF_INVISIBLE);
  ed.type(MACRO + name + "\r");
  EXPECT_EQ(ed.message(), "Macro not defined");

  // 125 characters and two brackets make 127, the longest name that fits.
  std::string fits(125, 'b');
  bfind(("[" + fits + "]").c_str(), TRUE, BUF_INVISIBLE);
  ed.type(MACRO + fits + "\r" + CTLX_Q);
  EXPECT_EQ(getbind(CTLX_Q_CODE)->kind, BIND_PROCEDURE);
}

TEST_F(BindingCommands, ListingFormsItsLines) {
  Buffer* proc = bfind("[a-very-long-procedure-name]", TRUE, BUF_INVISIBLE);
  KeyBinding kb{CTLX_Q_CODE, BIND_PROCEDURE, {nullptr}};
  // The braces above set the command member of target, so the procedure has to be assigned
  // separately.
  kb.target.procedure = proc;
  addbinding(kb);
  ed.type(LISTING);
  std::vector<std::string> lines = lines_of("Binding list");
  // Two keys run set-mark: the first stands beside the name, the second on a line of its own.
  EXPECT_EQ(entry_lines(lines, "set-mark"), (std::vector<std::string>{padded("set-mark", "M- "), padded("", "M-.")}));
  // A command without a key is still listed, as its bare name with no blanks after it.
  EXPECT_EQ(entry_lines(lines, "nop"), std::vector<std::string>{"nop"});
  // A name of 25 characters or more is followed by one blank and the key.
  EXPECT_EQ(entry_lines(lines, "[a-very-long-procedure-name]"),
            std::vector<std::string>{"[a-very-long-procedure-name] ^XQ"});
  // This name has 26 characters, one more than the column, so a single blank separates it from its
  // key.
  EXPECT_EQ(entry_lines(lines, "reverse-incremental-search"),
            std::vector<std::string>{"reverse-incremental-search ^XR"});
  // One empty line between the commands and the procedures.
  auto blank = std::find(lines.begin(), lines.end(), "");
  // Stops the test when there is no empty line, since the lines on both sides of it are read next.
  ASSERT_NE(blank, lines.end());
  EXPECT_EQ(std::count(lines.begin(), lines.end(), ""), 1);
  EXPECT_EQ(std::string(*(blank - 1)).find('['), std::string::npos);
  EXPECT_EQ((blank + 1)->front(), '[');
  EXPECT_EQ(ed.message(), "");
}

TEST_F(BindingCommands, AproposListsOnlyMatchingNames) {
  bfind("[fix-region]", TRUE, BUF_INVISIBLE);
  bfind("[Region-x]", TRUE, BUF_INVISIBLE);
  ed.type(APROPOS);
  EXPECT_EQ(ed.message(), "Apropos string:");
  ed.type("region\r");
  std::vector<std::string> lines = lines_of("Binding list");
  ASSERT_FALSE(lines.empty());
  for (const std::string& line : lines) {
    // Empty lines and continuation lines hold no name to check.
    if (line.empty() || line[0] == ' ') continue;
    EXPECT_NE(line.find("region"), std::string::npos) << line;  // case-sensitive
  }
  EXPECT_EQ(entry_lines(lines, "[fix-region]"), std::vector<std::string>{"[fix-region]"});
  EXPECT_TRUE(entry_lines(lines, "[Region-x]").empty());

  ed.type(APROPOS + "incremental\r");
  // The list is made anew for each string, so the lines have to be fetched again.
  lines = lines_of("Binding list");
  EXPECT_EQ(entry_lines(lines, "reverse-incremental-search"), std::vector<std::string>{"reverse-incremental-search ^XR"});

  ed.type(APROPOS + "mark\r");
  lines = lines_of("Binding list");
  EXPECT_EQ(entry_lines(lines, "set-mark"), (std::vector<std::string>{padded("set-mark", "M- "), padded("", "M-.")}));
  EXPECT_TRUE(entry_lines(lines, "goto-line").empty());
}

TEST_F(BindingCommands, AproposAbortedOrEmpty) {
  ed.type(APROPOS + "\x07");
  EXPECT_EQ(ed.message(), "[Aborted]");
  EXPECT_EQ(bfind("Binding list", FALSE, 0), nullptr);
  ed.type(APROPOS + "\r");
  // An empty answer ends the command. As a search string it would match each nonempty name, as the
  // strinc cases below show.
  EXPECT_EQ(bfind("Binding list", FALSE, 0), nullptr);
}

// An empty part is found in a nonempty text, but an empty text contains nothing, not even an empty
// part.
TEST(BindingTable, StrincAndTransbind) {
  struct {
    const char* text;
    const char* part;
    int expected;
  } cases[] = {{"kill-region", "region", TRUE}, {"kill-region", "Region", FALSE}, {"kill-region", "", TRUE},
               {"", "", FALSE},                 {"", "a", FALSE},               {"ab", "abc", FALSE}};
  for (const auto& c : cases) EXPECT_EQ(strinc(c.text, c.part), c.expected) << c.text << " / " << c.part;

  // transbind looks keys up in the table, so an editor has to be running. It accepts a small
  // letter after M- and answers "ERROR" for a key without a binding.
  EditorHarness ed;
  EXPECT_STREQ(transbind(std::string("^F").data()), "forward-character");
  EXPECT_STREQ(transbind(std::string("M-g").data()), "goto-line");
  EXPECT_STREQ(transbind(std::string("^XQ").data()), "ERROR");
}

// ---- files along the search path ----

std::string found(const char* name, int hflag) {
  const char* p = flook(name, hflag);
  return p != nullptr ? p : "<none>";
}

TEST(Flook, SearchOrder) {
  ScopedDir here;
  std::string home = here.dir("home"), p1 = here.dir("p1"), p2 = here.dir("p2");
  ScopedEnv h("HOME", home);
  // The empty element between the two colons must not end the search before p2 is reached.
  ScopedEnv path("PATH", p1 + "::" + p2 + "/");
  for (const std::string& d : {home, p1, p2}) here.file(d + "/rc");
  here.file("rc");

  // With hflag TRUE the home directory is tried before the current one. Removing the files one by
  // one then uncovers the next place in the order.
  EXPECT_EQ(found("rc", TRUE), home + "/rc");
  EXPECT_EQ(found("rc", FALSE), "rc");  // the current directory, as written
  fs::remove("rc");
  EXPECT_EQ(found("rc", FALSE), p1 + "/rc");
  fs::remove(p1 + "/rc");
  EXPECT_EQ(found("rc", FALSE), p2 + "/rc");  // no second "/" after an element ending in one
  fs::remove(p2 + "/rc");
  // The home directory still has the file, but with hflag FALSE it is not looked at.
  EXPECT_EQ(found("rc", FALSE), "<none>");
  EXPECT_EQ(found("rc", TRUE), home + "/rc");
}

TEST(Flook, NameWithADirectoryIsTriedOnlyAsWritten) {
  ScopedDir here;
  std::string p1 = here.dir("p1");
  ScopedEnv path("PATH", p1);
  ScopedEnv h("HOME", p1);
  // HOME and PATH both lead to this file, yet a name with a slash is not joined to either of them.
  here.file("p1/sub/rc");
  EXPECT_EQ(found("sub/rc", TRUE), "<none>");
  here.file("sub/rc");
  EXPECT_EQ(found("sub/rc", TRUE), "sub/rc");
  EXPECT_EQ(found("x:rc", TRUE), "<none>");
  EXPECT_EQ(found("x\\rc", TRUE), "<none>");
}

TEST(Flook, WithoutHomeOrPath) {
  ScopedDir here;
  // Both variables are unset, not empty. The current directory is still tried, and a name found
  // nowhere gives no result.
  ScopedEnv h("HOME", std::nullopt);
  ScopedEnv path("PATH", std::nullopt);
  here.file("rc");
  EXPECT_EQ(found("rc", TRUE), "rc");
  EXPECT_EQ(found("no-such-file-here", TRUE), "<none>");
}

TEST(Flook, FixedDirectoriesComeLast) {
  // Needs a file that exists in a fixed directory of the system, and no copy in /usr/local that
  // might be found instead.
  if (!fs::exists("/usr/lib/os-release") || fs::exists("/usr/local/os-release")) GTEST_SKIP() << "needs /usr/lib/os-release";
  ScopedDir here;
  ScopedEnv path("PATH", here.dir("p1"));
  EXPECT_EQ(found("os-release", FALSE), "/usr/lib/os-release");
  here.file("p1/os-release");
  EXPECT_EQ(found("os-release", FALSE), here.dir("p1") + "/os-release");
}

TEST(Flook, CandidatesTooLongAreSkippedNotOverrun) {
  ScopedDir here;
  // Neither this directory nor the first PATH element fits a candidate name. Both are passed over
  // and the search goes on to p1.
  ScopedEnv h("HOME", "/" + std::string(300, 'h'));
  ScopedEnv path("PATH", std::string(400, 'p') + ":" + here.dir("p1"));
  here.file("p1/rc");
  EXPECT_EQ(found("rc", TRUE), here.dir("p1") + "/rc");
  EXPECT_EQ(found(std::string(300, 'n').c_str(), TRUE), "<none>");
  // An empty name finds nothing, although joined to a directory it would name the directory
  // itself.
  EXPECT_EQ(found("", TRUE), "<none>");
}

// ---- help ----

// An installed editor (PREFIX/bin/quill) and the build tree (the help file copied beside
// the binary) find the file whatever PATH says; the search path comes last.
TEST(HelpFile, BesideTheBinaryThenInItsPrefixThenAlongThePath) {
  ScopedDir here;
  ScopedEnv path("PATH", here.dir("p1"));
  std::string bin = here.dir("prefix/bin");
  // The files are then added from the last place tried to the first, so each check shows the new
  // one winning over those already there.
  EXPECT_EQ(find_help_file(bin), nullptr);
  here.file("p1/quill.hlp");
  EXPECT_STREQ(find_help_file(bin), (here.dir("p1") + "/quill.hlp").c_str());
  here.file("prefix/share/quill/quill.hlp");
  // The expected path has the bin part removed, not followed by "..".
  EXPECT_STREQ(find_help_file(bin), (here.path() + "/prefix/share/quill/quill.hlp").c_str());
  here.file("prefix/bin/quill.hlp");
  EXPECT_STREQ(find_help_file(bin), (bin + "/quill.hlp").c_str());
  EXPECT_STREQ(find_help_file(""), (here.dir("p1") + "/quill.hlp").c_str());  // no binary's directory known
}

TEST_F(BindingCommands, HelpWithoutTheFile) {
  ScopedDir here;
  ScopedEnv path("PATH", here.dir("empty"));
  // PATH cannot hide a help file beside the binary or in a fixed directory, so the test only makes
  // sense where there is none.
  if (find_help_file(executable_directory()) != nullptr) GTEST_SKIP() << "a help file is installed on this machine";
  ed.type(HELP);
  EXPECT_EQ(ed.message(), "[Help file is not online]");
  // The file is looked for before the window is split, so a failure leaves the single window
  // alone.
  EXPECT_EQ(wheadp->next, nullptr);
}

TEST_F(BindingCommands, HelpReadsTheFileIntoAViewBufferOfItsOwn) {
  ScopedDir here;
  ScopedEnv path("PATH", here.dir("empty"));
  // PATH names only an empty directory, so the current directory supplies this file.
  here.file("quill.hlp", "Help line one\nHelp line two\n");
  Buffer* mainbp = curbp;
  ed.type(HELP);
  ASSERT_NE(wheadp->next, nullptr);
  EXPECT_EQ(curwp->buffer, curbp);
  EXPECT_STREQ(curbp->name, "quill.hlp");
  EXPECT_EQ(EditorHarness::buffer_text(), "Help line one\nHelp line two");
  EXPECT_TRUE(curbp->modes & MODE_VIEW);
  EXPECT_TRUE(curbp->flags & BUF_INVISIBLE);
  EXPECT_EQ(ed.message(), "[Read 2 lines]");
  EXPECT_NE(ed.rows_text().find("Help line one"), std::string::npos) << ed.rows_text();

  // Once read, the buffer is shown again without the file, in a window split off again.
  fs::remove("quill.hlp");
  // Takes the help buffer out of the current window, so the next help command has to show it anew.
  swbuffer(mainbp);
  ed.type(HELP);
  EXPECT_STREQ(curbp->name, "quill.hlp");
  EXPECT_EQ(EditorHarness::buffer_text(), "Help line one\nHelp line two");
  int windows = 0;
  for (Window* wp = wheadp; wp != nullptr; wp = wp->next) ++windows;
  // One window at the start and one more from each of the two help commands.
  EXPECT_EQ(windows, 3);
}

}  // namespace
