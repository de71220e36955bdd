// The tags-line reader alone: both line forms, every kind of address, the order of a
// line against a tag word, and seeded random and mutated lines.
#include "commands/tagline.h"
#include "support/fuzz_seed.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <random>
#include <string>
#include <string_view>

namespace {

// Checks the tags-line functions on strings in memory, with no tags file or editor involved. Each
// ParseCase row goes through the Parse fixture into parse_tag_line and is compared field by field;
// later tests pin down ordering, slots, the sort mark and matching with fixed inputs. Two seeded
// loops then generate lines: one writes an escaped pattern and reads it back, the other checks the
// functions against simple definitions. A parsed entry's tag and file point into the line passed
// in, so that line has to stay alive and unchanged while the entry is used.
struct ParseCase {
  const char* name;
  std::string line;
  std::string tag, file;
  TagAddress kind;
  std::string text;
  bool at_start = false, at_end = false;
  long number = 0;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// ParseCase. Without it a failing case would be shown as a dump of the struct's bytes.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class Parse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(Parse, SplitsTheLineAndReadsItsAddress) {
  const ParseCase& c = GetParam();
  TagEntry e = parse_tag_line(c.line);
  EXPECT_EQ(e.kind, c.kind);
  // For a rejected line only the kind is compared, which is why the Invalid rows leave their other
  // fields blank.
  if (c.kind == TagAddress::Invalid) return;
  EXPECT_EQ(e.tag, c.tag);
  EXPECT_EQ(e.file, c.file);
  EXPECT_EQ(e.text, c.text);
  EXPECT_EQ(e.at_start, c.at_start);
  EXPECT_EQ(e.at_end, c.at_end);
  EXPECT_EQ(e.line, c.number);
}

const auto P = TagAddress::Pattern;
const auto N = TagAddress::LineNumber;
const auto X = TagAddress::Invalid;

// Values follow the member order of ParseCase, and omitted trailing ones mean no anchors and line
// number 0. Backslashes are escaped once more for C++: the EscapedDollarIsNoAnchor row holds
// /^cost \$/ in the tags line, where the backslash makes the dollar plain text, giving "cost $"
// with at_end false. A number too large for long becomes LONG_MAX, while 0 is rejected because
// lines count from 1.
INSTANTIATE_TEST_SUITE_P(
    Lines, Parse,
    ::testing::Values(
        ParseCase{"OldFormAtWhiteSpace", "main\tprog.c /^int main()$/", "main", "prog.c", P, "int main()", true, true},
        ParseCase{"OldFormKeepsSpacesInThePattern", "f a.c   /^int f(int a, int b)$/", "f", "a.c", P, "int f(int a, int b)",
                  true, true},
        ParseCase{"TabsWithExtensionFields", "main\tprog.c\t/^int main(void)$/;\"\tf\ttyperef:typename:int", "main",
                  "prog.c", P, "int main(void)", true, true},
        ParseCase{"AFileNameWithSpaces", "go\tmy dir/a b.c\t/^void go()$/;\"\tf", "go", "my dir/a b.c", P, "void go()",
                  true, true},
        ParseCase{"ACutPatternHasNoEndAnchor", "M\tm.c\t/^#define M /;\"\td", "M", "m.c", P, "#define M ", true, false},
        ParseCase{"UnanchoredPattern", "t\tt.c\t/int t/", "t", "t.c", P, "int t"},
        ParseCase{"EndAnchorOnly", "t\tt.c\t/t;$/", "t", "t.c", P, "t;", false, true},
        ParseCase{"BackwardPattern", "b\tb.c\t?^int b(void)$?;\"\tf", "b", "b.c", P, "int b(void)", true, true},
        ParseCase{"EscapedSlashIsTheDelimiter", "s\ts.c\t/^char *s = \"a\\/b\";$/;\"\tv", "s", "s.c", P,
                  "char *s = \"a/b\";", true, true},
        ParseCase{"DoubledBackslashIsOne", "s\ts.c\t/^x = '\\\\';$/", "s", "s.c", P, "x = '\\';", true, true},
        ParseCase{"OtherBackslashesAreDropped", "s\ts.c\t/^a\\$b$/", "s", "s.c", P, "a$b", true, true},
        ParseCase{"EscapedDollarIsNoAnchor", "s\ts.c\t/^cost \\$/", "s", "s.c", P, "cost $", true, false},
        ParseCase{"SlashInsideABackwardPattern", "q\tq.c\t?^a/b\\?$?", "q", "q.c", P, "a/b?", true, true},
        ParseCase{"LineNumber", "main\tprog.c\t42;\"\tf", "main", "prog.c", N, "", false, false, 42},
        ParseCase{"LineNumberAlone", "main prog.c 7", "main", "prog.c", N, "", false, false, 7},
        ParseCase{"HugeLineNumberIsKeptLarge", "m\tm.c\t99999999999999999999999;\"", "m", "m.c", N, "", false, false,
                  LONG_MAX},
        ParseCase{"LineNumberZero", "m\tm.c\t0;\"", "", "", X, ""},
        ParseCase{"LineNumberWithLetters", "m\tm.c\t12ab", "", "", X, ""},
        ParseCase{"UnclosedPattern", "m\tm.c\t/^int m(", "", "", X, ""},
        ParseCase{"NoAddress", "m\tm.c\t", "", "", X, ""},
        ParseCase{"NoFile", "m", "", "", X, ""},
        ParseCase{"UnknownAddress", "m\tm.c\tcommand", "", "", X, ""}));

// The order tells where the line stands relative to the word plus a tab, not the reverse. For
// "main" against "main_loop", the first four bytes agree and then '_' (0x5F) is compared with the
// tab (0x09), so the line lies After; with \x01 in that place it lies Before.
TEST(TagOrder, ComparesTheWordWithTheLineStartAsASortedFileNeeds) {
  struct Case {
    const char* word;
    const char* line;
    TagOrder order;
  } cases[] = {
      {"main", "main\tprog.c\t/x/", TagOrder::Entry},
      {"main", "mai\tprog.c\t/x/", TagOrder::Before},     // a shorter line that begins the word
      {"main", "lib\tl.c\t/x/", TagOrder::Before},
      {"main", "mai", TagOrder::Before},                  // the whole line begins the word
      {"main", "main_loop\tm.c\t/x/", TagOrder::After},  // the word continues: past every entry
      {"main", "main prog.c /x/", TagOrder::After},      // a tag is ended by a tab
      {"main", "mz\tm.c\t/x/", TagOrder::After},
      {"main", "Main\tm.c\t/x/", TagOrder::Before},       // byte order: capitals first
      {"\xe9t\xe9", "\xe9t\xe9\tf.c\t/x/", TagOrder::Entry},
      {"a", "\xe9\tf.c\t/x/", TagOrder::After},          // bytes compare unsigned
      {"main", "main", TagOrder::Before},                 // the word alone sorts before "main\t"
      {"main", "main\x01x\tm.c\t/x/", TagOrder::Before},   // so does a byte below the tab
  };
  for (const Case& c : cases) EXPECT_EQ(tag_order(c.word, c.line), c.order) << c.word << " / " << c.line;
  EXPECT_TRUE(is_tag_entry("main", "main\tx"));
  EXPECT_FALSE(is_tag_entry("main", "main_x\tx"));
  EXPECT_FALSE(is_tag_entry("main", "main"));
}

// The slot takes a byte as an int from 0 to 255. Where plain char is signed, 0xC3 would arrive as
// -61, so a caller must convert through unsigned char first.
TEST(TagSlot, EveryByteHasASlotOfItsOwn) {
  for (int c : {0, int{'0'}, int{'$'}, int{'~'}, int{'_'}, int{'A'}, int{'z'}, 0xC3, 0xFF}) EXPECT_EQ(tag_slot(c), c) << c;
  EXPECT_EQ(tag_slot(-1), -1);
  EXPECT_EQ(tag_slot(256), -1);
}

// A leading '!' is not enough to make a pseudo-tag, since "!important" is an ordinary name. For
// the sort mark, 0 is a real answer (unsorted) and -1 means no usable mark, so callers must not
// treat the two alike.
TEST(PseudoTags, AreRecognisedAndTheSortMarkIsRead) {
  EXPECT_TRUE(is_pseudo_tag("!_TAG_FILE_FORMAT\t2\t/extended format/"));
  EXPECT_FALSE(is_pseudo_tag("!important\tf.c\t/x/"));
  EXPECT_EQ(sorted_mark("!_TAG_FILE_SORTED\t1\t/0=unsorted, 1=sorted, 2=foldcase/"), 1);
  EXPECT_EQ(sorted_mark("!_TAG_FILE_SORTED\t2\t/0=unsorted, 1=sorted, 2=foldcase/"), 2);
  EXPECT_EQ(sorted_mark("!_TAG_FILE_SORTED\t0\t//"), 0);
  EXPECT_EQ(sorted_mark("!_TAG_FILE_SORTED\t3\t//"), -1);
  EXPECT_EQ(sorted_mark("!_TAG_FILE_SORTED"), -1);
  EXPECT_EQ(sorted_mark("!_TAG_FILE_FORMAT\t2\t//"), -1);
}

TEST(MatchInLine, AnchorsDecideHowMuchOfTheLineMustMatch) {
  auto entry = [](const char* text, bool start, bool end) {
    TagEntry e;
    e.kind = TagAddress::Pattern;
    e.text = text;
    e.at_start = start;
    e.at_end = end;
    return e;
  };
  constexpr std::size_t none = std::string_view::npos;
  TagEntry whole = entry("int f(void)", true, true);
  EXPECT_EQ(match_in_line(whole, "int f(void)"), 0u);
  EXPECT_EQ(match_in_line(whole, "int f(void);"), none);  // a prototype
  EXPECT_EQ(match_in_line(whole, " int f(void)"), none);
  TagEntry begins = entry("#define M ", true, false);
  EXPECT_EQ(match_in_line(begins, "#define M 10"), 0u);
  EXPECT_EQ(match_in_line(begins, "x #define M "), none);
  TagEntry ends = entry("f(x);", false, true);
  // With only the end anchor the offset follows from the lengths: 11 characters of text less 5 of
  // pattern gives 6.
  EXPECT_EQ(match_in_line(ends, "  y = f(x);"), 6u);
  EXPECT_EQ(match_in_line(ends, "f(x); z"), none);
  TagEntry anywhere = entry("f(x)", false, false);
  // The pattern occurs at 6 and again at 13; the leftmost place is the result.
  EXPECT_EQ(match_in_line(anywhere, "  y = f(x) + f(x);"), 6u);
  EXPECT_EQ(match_in_line(anywhere, "f(y)"), none);
}

// Text with every awkward character, written as a writer of tags files escapes it,
// reads back as it was.
TEST(TagLineFuzz, EscapedPatternsReadBackExactly) {
  std::mt19937 rng(fuzz_seed(20261225));
  const std::string alphabet = "ab /?\\$^;\"\t x\x80\xff";
  for (int round = 0; round < 5000; ++round) {
    std::string text;
    int len = static_cast<int>(rng() % 40);
    for (int i = 0; i < len; ++i) text += alphabet[rng() % alphabet.size()];
    char delim = rng() % 2 ? '/' : '?';
    std::string escaped;
    for (char c : text) {
      // Only the backslash and the delimiter in use are escaped; the other delimiter, '^' and '$'
      // go in raw. Text a$ becomes /^a$$/, where just the last dollar is the anchor. Text ending
      // in a backslash becomes /^a\\$/, where the pair is used up together and leaves the dollar
      // an anchor.
      if (c == '\\' || c == delim) escaped += '\\';
      escaped += c;
    }
    std::string line = "tag\tf.c\t" + std::string(1, delim) + "^" + escaped + "$" + delim + ";\"\tf";
    TagEntry e = parse_tag_line(line);
    ASSERT_EQ(e.kind, TagAddress::Pattern) << line;
    EXPECT_EQ(e.text, text) << line;
    EXPECT_TRUE(e.at_start && e.at_end) << line;
  }
}

// A tag word to look up: the line's own beginning, the line run on, or drawn apart
// from it, so that every order of the two occurs.
std::string random_word(std::mt19937& rng, const std::string& line) {
  const std::string letters = "ainmqxz_!\t\xe9";
  std::string tail;
  for (int n = static_cast<int>(rng() % 8); n > 0; --n) tail += letters[rng() % letters.size()];
  // The first case can cut "main" out of "main\tprog.c" and so hit an Entry. The second always
  // gives Before, because the line is then a proper beginning of the word plus its tab.
  switch (rng() % 3) {
    case 0: return line.substr(0, rng() % 8);
    case 1: return line + tail;
    default: return tail;
  }
}

// A text line to find a pattern in: the pattern's own text alone, with more around it,
// or the tags line itself.
std::string text_near(std::mt19937& rng, const std::string& want, const std::string& line) {
  // Since the surroundings may contain the pattern too, it can occur several times in the text,
  // which tests that the first place is chosen.
  const std::string around[] = {"", "x", want, "in " + want};
  switch (rng() % 4) {
    case 0: return line;
    case 1: return want;
    default: return around[rng() % 4] + want + around[rng() % 4];
  }
}

// The first place where the pattern matches, its anchors tried position by position.
std::size_t first_match(const TagEntry& e, std::string_view text) {
  // Adding on the left avoids the unsigned wrap that a subtraction would give for a pattern longer
  // than the text. The "<=" lets an empty pattern with only an end anchor match at text.size().
  for (std::size_t at = 0; at + e.text.size() <= text.size(); ++at) {
    // A start anchor rules out every later position, so the loop ends; a failed end anchor only
    // skips this one, as a later position may still reach the end.
    if (e.at_start && at > 0) break;
    if (e.at_end && at + e.text.size() != text.size()) continue;
    if (text.substr(at, e.text.size()) == e.text) return at;
  }
  return std::string_view::npos;
}

// Random bytes and mutated real lines: no crash, the fields are parts of the line, and
// the order, the match and the sort mark agree with plain definitions of them.
TEST(TagLineFuzz, RandomAndMutatedLinesAreReadSafely) {
  std::mt19937 rng(fuzz_seed(11));
  const std::string seeds[] = {
      "main\tprog.c\t/^int main(void)$/;\"\tf\ttyperef:typename:int",
      "main prog.c /^int main()$/",
      "x\tx.c\t42;\"\tv",
      "q\tq.c\t?^a\\?b$?",
      "!_TAG_FILE_SORTED\t1\t/0=unsorted, 1=sorted, 2=foldcase/",
  };
  const std::string specials = "\t /?\\$^;\"0123456789\n\r";
  for (int round = 0; round < 20000; ++round) {
    std::string line;
    if (round % 4 == 0) {
      int len = static_cast<int>(rng() % 60);
      for (int i = 0; i < len; ++i) line += static_cast<char>(rng() % 256);
    } else {
      line = seeds[rng() % std::size(seeds)];
      int edits = 1 + static_cast<int>(rng() % 4);
      // The emptiness check protects the modulo below, since an erase can remove the whole line.
      for (int i = 0; i < edits && !line.empty(); ++i) {
        std::size_t at = rng() % line.size();
        switch (rng() % 3) {
          case 0: line.erase(at, 1 + rng() % 5); break;
          case 1: line.insert(at, 1, specials[rng() % specials.size()]); break;
          default: line[at] = specials[rng() % specials.size()]; break;
        }
      }
    }
    TagEntry e = parse_tag_line(line);
    const char* begin = line.data();
    const char* end = begin + line.size();
    if (e.kind != TagAddress::Invalid) {
      ASSERT_FALSE(e.tag.empty());
      ASSERT_FALSE(e.file.empty());
      ASSERT_TRUE(e.tag.data() >= begin && e.tag.data() + e.tag.size() <= end);
      ASSERT_TRUE(e.file.data() >= begin && e.file.data() + e.file.size() <= end);
      // Reading a pattern drops anchors and escaping backslashes and adds nothing, so the text
      // cannot outgrow its line.
      ASSERT_LE(e.text.size(), line.size());
    }
    if (e.kind == TagAddress::LineNumber) {
      ASSERT_GE(e.line, 1);
    }
    std::string word = random_word(rng, line);
    TagOrder order = tag_order(word, line);
    ASSERT_EQ(order == TagOrder::Entry, is_tag_entry(word, line)) << word << " / " << line;
    // std::string_view compares char data as unsigned bytes, the order tag_order must follow. With
    // the check above this settles After too, as the only remaining answer.
    ASSERT_EQ(order == TagOrder::Before, std::string_view(line) < word + '\t') << word << " / " << line;
    std::string text = text_near(rng, e.text, line);
    // This runs for Invalid and LineNumber entries as well. An empty text without anchors matches
    // at 0 in any line, even an empty one.
    ASSERT_EQ(match_in_line(e, text), first_match(e, text)) << e.text << " in " << text;
    int mark = sorted_mark(line);
    ASSERT_TRUE(mark >= -1 && mark <= 2) << line;
    if (mark >= 0) {
      // Searching backwards from position 0 can only match there, so this tests that the line
      // begins with the mark's name. The digit is then looked for anywhere in the line, a looser
      // check than its exact place.
      ASSERT_EQ(line.rfind("!_TAG_FILE_SORTED", 0), 0u) << line;
      ASSERT_NE(line.find(static_cast<char>('0' + mark)), std::string::npos) << line;
    }
  }
}

}  // namespace
