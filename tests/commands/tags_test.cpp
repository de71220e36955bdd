// Tags: jumps through tags files that universal-ctags writes for a small C tree (sorted,
// case-folded, unsorted, with line numbers) and through hand-written files of the old
// white-space form, typed through the real command loop.
#include "commands/tags.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/bounded.h"
#include "base/globals.h"
#include "commands/motion.h"
#include "support/editor_harness.h"
#include "support/invariants.h"
#include "support/scoped_fs.h"
#include "text/buffer.h"
#include "text/line.h"

namespace {

const std::string ESC = "\x1b";
const std::string TAG_WORD = ESC + "xtag-word\r";
const std::string RE_TAG_WORD = ESC + "xre-tag-word\r";
const std::string BACK = ESC + "xback-from-tag-word\r";

const std::string LONG_NAME = "f" + std::string(126, 'q');  // 127 characters

const std::string MAIN_C =
    "#include \"util.h\"\n"
    "struct point { int x, y; };\n"
    "static int count = 0;\n"
    "#define MAX_SIZE 10\n"
    "int main(void)\n"
    "{\n"
    "  return helper(count) + MAX_SIZE + " + LONG_NAME + "();\n"
    "}\n"
    "\n";
// The prototype comes first: a jump that matched the beginning of a line would stop there.
const std::string UTIL_C =
    "int helper(int x);\n"
    "int helper(int x)\n"
    "{\n"
    "  return x + 1;\n"
    "}\n";
const std::string LONG_C = "int " + LONG_NAME + "(void)\n{\n  return 0;\n}\n";

// The old form, sorted by hand: a tab after the tag, white space after the file name.
const std::string HAND_TAGS =
    "back\tone.c ?^int back;$?\n"
    "dup\tone.c /^int dup = 1;$/\n"
    "dup\ttwo.c /^int dup = 2;$/\n"
    "esc\tone.c /^char *esc = \"a\\/b\";$/\n"
    "far\tone.c 999\n"
    "gone\tone.c /^int gone;$/\n"
    "lost\ttwo.c /^int lost;$/\n"
    "main\t./one.c /^int main()$/\n"
    "yy\tone.c /^int yy;$/\n";
const std::string ONE_C =
    "int dup = 1;\n"
    "char *esc = \"a/b\";\n"
    "int back;\n"
    "int main()\n"
    "{\n"
    "  return dup + yy + back + esc[0];\n"
    "}\n"
    "int yy;\n"
    "\n";

class Tags : public ::testing::Test {
 protected:
  EmptyHome home;
  std::unique_ptr<EditorHarness> ed;

  void SetUp() override {
    home.dir.file("proj/main.c", MAIN_C);
    home.dir.file("proj/src/util.c", UTIL_C);
    home.dir.file("proj/src/long.c", LONG_C);
    home.dir.file("hand/tags", HAND_TAGS);
    home.dir.file("hand/one.c", ONE_C);
    home.dir.file("hand/two.c", "int dup = 2;\n");
  }

  // Runs universal-ctags in proj with the given options (the test's own PATH is empty).
  void ctags(const std::string& options) {
    std::string cmd = "cd '" + home.dir.path() + "/proj' && PATH=/usr/local/bin:/usr/bin:/bin ctags " + options + " -R . 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "universal-ctags is needed: " << cmd;
  }

  void start(std::vector<std::string> args) {
    HarnessOptions options;
    options.args = std::move(args);
    ed = std::make_unique<EditorHarness>(options);
  }

  // Puts the point on line `line` (from 1) at `offset`.
  static void point_at(int line, int offset) {
    Line* lp = curbp->first();
    while (--line > 0) lp = lp->next;
    curwp->point_line = lp;
    curwp->point_offset = offset;
  }

  // Where the point is: file, line from 1, offset.
  static std::string where() {
    return std::string(curbp->file_name) + ":" + std::to_string(getlinenum(curbp, curwp->point_line)) + ":" +
           std::to_string(curwp->point_offset);
  }
};

TEST_F(Tags, CtagsFileJumpsToTheDefinitionInAnotherFileAndBack) {
  ctags("");
  start({"proj/main.c"});
  point_at(7, 11);  // inside "helper"
  copy_field(pat, "xyz");
  curbp->modes |= MODE_MAGIC;
  ed->type(TAG_WORD);
  // Relative to the tags file's directory, past the prototype to the definition.
  EXPECT_EQ(where(), "proj/src/util.c:2:4") << ed->message();
  EXPECT_STREQ(pat, "xyz");
  EXPECT_EQ(curbp->modes & (MODE_MAGIC | MODE_EXACT), 0);
  EXPECT_EQ(bfind("main.c", FALSE, 0)->modes & (MODE_MAGIC | MODE_EXACT), MODE_MAGIC);
  ed->type(BACK);
  EXPECT_EQ(where(), "proj/main.c:7:11");
}

TEST_F(Tags, CtagsFileLandsOnTheName) {
  struct Case {
    const char* options;
    int col;             // of the word on line 7 of main.c
    const char* target;  // where the point lands
  } cases[] = {
      {"", 17, "proj/main.c:3:11"},             // count, a whole line
      {"", 27, "proj/main.c:4:8"},              // MAX_SIZE, the beginning of a line
      {"", 40, "proj/src/long.c:1:4"},          // a 127-character name, cut pattern
      {"-n", 11, "proj/src/util.c:2:4"},        // helper by line number
      {"-n", 17, "proj/main.c:3:11"},
      {"--sort=no", 11, "proj/src/util.c:2:4"},
      {"--sort=foldcase", 27, "proj/main.c:4:8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.options) + " at column " + std::to_string(c.col));
    ctags(c.options);
    start({"proj/main.c"});
    point_at(7, c.col);
    ed->type(TAG_WORD);
    EXPECT_EQ(where(), c.target) << ed->message();
    ed.reset();
  }
}

// A word typed at the prompt, in files whose order the index cannot serve: a case-folded
// file puts Acx after abd, an unsorted one apple after zeta.
TEST_F(Tags, UnsortedAndCaseFoldedFilesAreReadWhole) {
  home.dir.file("proj/order.c", "int Abc;\nint abd;\nint Acx;\nint alpha;\nint zeta;\nint apple;\n");
  for (const char* options : {"--sort=foldcase", "--sort=no"}) {
    ctags(options);
    start({"proj/main.c"});
    for (const char* word : {"Abc", "alpha"}) {
      point_at(9, 0);  // an empty line: the word is asked for
      ed->type(TAG_WORD + word + "\r");
      EXPECT_EQ(std::string(curbp->file_name), "proj/order.c") << options << " " << word << ": " << ed->message();
      ed->type(BACK);
    }
    ed.reset();
  }
}

TEST_F(Tags, ALongWordWorksAtThePrompt) {
  ctags("");
  start({"proj/main.c"});
  point_at(9, 0);
  ed->type(TAG_WORD + LONG_NAME + "\r");
  EXPECT_EQ(where(), "proj/src/long.c:1:4") << ed->message();
}

TEST_F(Tags, SameFileJumpSetsMarkZeroAndBackExchangesWithIt) {
  start({"hand/one.c"});
  point_at(6, 10);  // "dup"
  ed->type(TAG_WORD);
  EXPECT_EQ(where(), "hand/one.c:1:4");
  EXPECT_EQ(ed->message(), "[Mark 0 set]");
  EXPECT_EQ(getlinenum(curbp, curwp->mark_line[0]), 6);
  EXPECT_EQ(curwp->mark_offset[0], 10);
  ed->type(BACK);
  EXPECT_EQ(where(), "hand/one.c:6:10");
}

TEST_F(Tags, ReTagWordGoesToTheNextEntryThenReportsNoMore) {
  start({"hand/one.c"});
  point_at(6, 9);
  ed->type(TAG_WORD);
  EXPECT_EQ(where(), "hand/one.c:1:4");
  ed->type(RE_TAG_WORD);
  EXPECT_EQ(where(), "hand/two.c:1:4");
  ed->type(RE_TAG_WORD);
  EXPECT_EQ(ed->message(), "[No additional tag entry for 'dup' found]");
  EXPECT_EQ(where(), "hand/two.c:1:4");
  // Back goes to where the first jump started, in the file it started from.
  ed->type(BACK);
  EXPECT_EQ(where(), "hand/one.c:6:9");
}

TEST_F(Tags, HandWrittenEntriesAndTheirFailures) {
  struct Case {
    const char* word;
    const char* target;
    const char* message;
  } cases[] = {
      {"main", "hand/one.c:4:4", "[Mark 0 set]"},  // "./one.c" is this file
      {"esc", "hand/one.c:2:6", "[Mark 0 set]"},   // an escaped delimiter in the pattern
      {"back", "hand/one.c:3:4", "[Mark 0 set]"},  // a backward pattern
      {"42", "hand/one.c:9:0", "[No tag entry for '42' found]"},
      {"yz", "hand/one.c:9:0", "[No tag entry for 'yz' found]"},  // past the last line
      {"dupe", "hand/one.c:9:0", "[No tag entry for 'dupe' found]"},
      {"gone", "hand/one.c:9:0", "[Failed to tag 'gone']"},
      {"far", "hand/one.c:9:0", "[Failed to tag 'far']"},
      {"lost", "hand/one.c:9:0", "[Failed to tag 'lost']"},  // back from two.c
  };
  start({"hand/one.c"});
  for (const Case& c : cases) {
    point_at(9, 0);
    ed->type(TAG_WORD + c.word + "\r");
    EXPECT_EQ(where(), c.target) << c.word;
    EXPECT_EQ(ed->message(), c.message) << c.word;
  }
}

// Under UTF-8 the word at the point is taken by whole characters, letters of any script.
TEST_F(Tags, ATagOfNonAsciiLettersUnderUtf8) {
  const std::string CAFE = "caf\xC3\xA9";
  home.dir.file("utf/tags", CAFE + "\tone.c /^int " + CAFE + ";$/\n");
  home.dir.file("utf/one.c", "int " + CAFE + ";\nx = " + CAFE + " + 1;\n");
  HarnessOptions options;
  options.args = {"utf/one.c"};
  options.utf8 = true;
  ed = std::make_unique<EditorHarness>(options);
  for (int offset : {4, 6, 7}) {  // its start, its middle, on the é
    point_at(2, offset);
    ed->type(TAG_WORD);
    EXPECT_EQ(where(), "utf/one.c:1:4") << offset << ": " << ed->message();
  }
}

TEST_F(Tags, EachDirectoryIsIndexedOnce) {
  ctags("");
  start({"hand/one.c", "proj/main.c"});
  auto indexed = [&](const std::string& file) {
    ed->type("\x18\x06" + file + "\r");  // ^X^F
    point_at(1, 0);
    ed->clear_sent();
    ed->type(TAG_WORD + "main\r");
    return ed->sent_chars().find("[Indexing 'tags' file, please wait...]") != std::string::npos;
  };
  EXPECT_TRUE(indexed("hand/one.c"));
  EXPECT_TRUE(indexed("proj/main.c"));
  EXPECT_FALSE(indexed("hand/one.c"));
  EXPECT_FALSE(indexed("proj/main.c"));
}

TEST_F(Tags, NoTagsFileAndRestrictedMode) {
  start({});
  ed->type(TAG_WORD);
  EXPECT_EQ(ed->message(), "[Sorry, can't find any 'tags']");
  ed.reset();

  start({"-r", "hand/one.c"});
  for (const std::string& keys : {TAG_WORD, RE_TAG_WORD, BACK}) {
    ed->type(keys);
    EXPECT_EQ(ed->message(), "[That command is RESTRICTED]") << keys;
  }
}

// The line of a jump is looked for in the whole file; the abort key stops the search.
TEST_F(Tags, TheAbortKeyStopsTheSearchOfALongFile) {
  std::string big = "int user = deep;\n";
  for (int i = 0; i < 200000; ++i) big += "x\n";
  big += "int deep;\n";
  home.dir.file("big/tags", "deep\tbig.c\t/^int deep;$/\n");
  home.dir.file("big/big.c", big);
  start({"big/big.c"});
  point_at(1, 12);
  ed->type(TAG_WORD + "\x07");
  EXPECT_EQ(where(), "big/big.c:1:12");
  EXPECT_EQ(ed->message(), "[Aborted]");
  ed->type(TAG_WORD);
  EXPECT_EQ(where(), "big/big.c:200002:4");
}

// Broken tags files (lines cut, joined, stray delimiters, escapes and numbers) give a
// message and leave the editor sound, whatever the commands meet in them.
TEST_F(Tags, MutatedTagsFilesAreReadSafely) {
  std::mt19937 rng(7);
  const std::string specials = "\t /?\\$^;\"0123456789\n";
  const std::string words[] = {"dup", "main", "esc", "back", "yy", "far"};
  for (int round = 0; round < 60; ++round) {
    std::string tags = HAND_TAGS;
    int edits = 1 + static_cast<int>(rng() % 12);
    for (int i = 0; i < edits; ++i) {
      std::size_t at = rng() % tags.size();
      switch (rng() % 3) {
        case 0: tags.erase(at, 1 + rng() % 6); break;
        case 1: tags.insert(at, 1, specials[rng() % specials.size()]); break;
        default: tags[at] = specials[rng() % specials.size()]; break;
      }
      if (tags.empty()) tags = "x";
    }
    home.dir.file("hand/tags", tags);
    start({"hand/one.c"});
    for (int i = 0; i < 4; ++i) {
      point_at(9, 0);
      ed->type(TAG_WORD + words[rng() % std::size(words)] + "\r" + RE_TAG_WORD + (rng() % 2 ? BACK : ""));
      ASSERT_TRUE(invariants::buffers_sound()) << tags;
    }
    ed.reset();
  }
}

// Every entry universal-ctags writes for C++, a Makefile and UTF-8 text is reached, on
// the line its entry names: names that begin with "~", "$", "%", "_", a digit, a backtick
// or a byte beyond ASCII, names not in their line's text ("operator <" for "operator<",
// generated "__anon" names), and a name that occurs again further down.
TEST_F(Tags, CtagsEntriesOfAnyNameLandOnTheirLine) {
  home.dir.file("tree/apint.cpp",
                "struct APInt {\n"
                "  APInt();\n"
                "  ~APInt();\n"
                "  bool operator<(const APInt&) const;\n"
                "  APInt operator+(const APInt&) const;\n"
                "};\n"
                "APInt::~APInt() {}\n"
                "bool APInt::operator<(const APInt& o) const { return false; }\n"
                "// operator <= is declared nowhere\n"
                "APInt APInt::operator+(const APInt& o) const { return o; }\n"
                "struct { int member; } anon_value;\n");
  home.dir.file("tree/Makefile", "CPP_OBJS = a.o b.o\nall: $(CPP_OBJS)\n%.o: %.c\n\tcc -c $<\n$(CPP_OBJS): head.h\n_under: all\n");
  home.dir.file("tree/notes.md", "# \xC3\xA9t\xC3\xA9\n\nText.\n\n## `code` section\n\n## 9 lives\n");
  home.dir.file("tree/start.txt", "\n");
  for (const char* sort : {"yes", "foldcase", "no"}) {
    std::string cmd = "cd '" + home.dir.path() + "/tree' && PATH=/usr/bin:/bin ctags --fields=+n --sort=" + sort + " -R . 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    // The entries of each name in the order of the file, as re-tag-word walks them.
    std::vector<std::pair<std::string, std::vector<std::string>>> names;
    std::istringstream tags(slurp(home.dir.path() + "/tree/tags"));
    for (std::string line; std::getline(tags, line);) {
      if (line.rfind("!_", 0) == 0) continue;
      std::string name = line.substr(0, line.find('\t'));
      std::string file = line.substr(name.size() + 1, line.find('\t', name.size() + 1) - name.size() - 1);
      std::size_t at = line.find("\tline:") + 6;
      std::string target = "tree/" + file.substr(file.rfind("./", 0) == 0 ? 2 : 0) + ":" + line.substr(at, line.find('\t', at) - at);
      if (names.empty() || names.back().first != name) names.push_back({name, {}});
      names.back().second.push_back(target);
    }
    ASSERT_GE(names.size(), 14u);
    start({"tree/start.txt"});
    for (const auto& [name, targets] : names) {
      ed->type(TAG_WORD + name + "\r");
      for (std::size_t i = 0; i < targets.size(); ++i) {
        if (i > 0) ed->type(RE_TAG_WORD);
        std::string at = where();
        EXPECT_EQ(at.substr(0, at.rfind(':')), targets[i]) << sort << " '" << name << "': " << ed->message();
      }
      ed->type(BACK);
      ASSERT_EQ(where(), "tree/start.txt:1:0");
    }
    ed.reset();
  }
}

// On the line, the point goes to the name, or to the first non-blank when the name is
// not in the line's text.
TEST_F(Tags, ThePointGoesToTheNameInTheLineOrToItsFirstNonBlank) {
  home.dir.file("ops/ops.cpp", "x\n  bool A::operator<(A a) { return true; }\n// operator <= elsewhere\nint A::~A() {}\n");
  home.dir.file("ops/tags",
                "operator <\tops.cpp\t/^  bool A::operator<(A a) { return true; }$/;\"\tf\n"
                "~A\tops.cpp\t4;\"\tf\n");
  start({"ops/ops.cpp"});
  for (auto [word, target] : {std::pair{"operator <", "ops/ops.cpp:2:2"}, {"~A", "ops/ops.cpp:4:7"}}) {
    point_at(1, 1);
    ed->type(TAG_WORD + word + "\r");
    EXPECT_EQ(where(), target) << word << ": " << ed->message();
  }
}

// Without a tags file beside the file, the nearest one above it serves, and names its
// files relative to its own directory; the search goes no higher than the home
// directory's parent.
TEST_F(Tags, ATagsFileInAParentDirectoryIsFound) {
  home.dir.file("up/tags", "deep\tsub/deeper/x.c\t/^int deep;$/\nshallow\t./sub//types.h\t/^int shallow;$/\n");
  home.dir.file("up/sub/types.h", "int shallow;\nint use = deep;\n");
  home.dir.file("up/sub/deeper/x.c", "int deep;\nint use = shallow;\n");
  start({"up/sub/types.h"});
  point_at(2, 11);
  ed->type(TAG_WORD);
  EXPECT_EQ(where(), "up/sub/deeper/x.c:1:4") << ed->message();
  point_at(2, 11);
  ed->type(TAG_WORD);
  // Another path to the file of a buffer: that buffer, not a second one.
  EXPECT_EQ(where(), "up/sub/types.h:1:4") << ed->message();
  EXPECT_EQ(ed->message(), "[Old buffer]");
  ed.reset();

  home.dir.file("tags", "deep\tup/sub/deeper/x.c\t/^int deep;$/\n");
  std::filesystem::remove(home.dir.path() + "/up/tags");
  start({"up/sub/types.h"});
  point_at(2, 11);
  ed->type(TAG_WORD);
  EXPECT_EQ(where(), "up/sub/deeper/x.c:1:4") << ed->message();  // two levels up, in the home directory
  ed.reset();

  ScopedEnv lower_home{"HOME", home.dir.path() + "/up/sub"};  // its parent is up/, above is not searched
  start({"up/sub/types.h"});
  point_at(2, 11);
  ed->type(TAG_WORD);
  EXPECT_EQ(ed->message(), "[Sorry, can't find any 'tags']");
}

}  // namespace
