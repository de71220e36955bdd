// The matcher against the C library's POSIX basic regular expressions on what both
// define, and a bounded fuzz of the compiler and the matcher.
#include <gtest/gtest.h>
#include <regex.h>

#include <random>
#include <string>

#include "base/chartab.h"
#include "base/status.h"
#include "text/charset.h"
#include "text/pattern.h"
#include "text/pattern_fixture.h"
#include "support/fuzz_seed.h"

namespace {

using pattern_test::Ring;

constexpr char letters[] = "abcABC";
constexpr char punctuation[] = ".,;:-_!#";

char pick(std::mt19937& rng, const char* from) {
  std::size_t n = std::char_traits<char>::length(from);
  return from[std::uniform_int_distribution<std::size_t>(0, n - 1)(rng)];
}
bool chance(std::mt19937& rng, int percent) { return std::uniform_int_distribution<int>(0, 99)(rng) < percent; }

std::string random_text(std::mt19937& rng) {
  std::string text;
  int len = std::uniform_int_distribution<int>(0, 24)(rng);
  for (int i = 0; i < len; ++i) text += chance(rng, 80) ? pick(rng, letters) : pick(rng, punctuation);
  return text;
}

// A class both define: plain members and ranges that run upward within one case.
std::string random_class(std::mt19937& rng) {
  std::string c = "[";
  if (chance(rng, 30)) c += '^';
  int members = std::uniform_int_distribution<int>(1, 3)(rng);
  for (int i = 0; i < members; ++i) {
    if (chance(rng, 30)) {
      char lo = pick(rng, "abAB");
      c += lo;
      c += '-';
      c += static_cast<char>(lo + std::uniform_int_distribution<int>(0, 2)(rng));
    } else {
      c += chance(rng, 80) ? pick(rng, letters) : pick(rng, ".,;:_!#");
    }
  }
  return c + "]";
}

// Patterns without \, +, ?, a doubled closure or a class that needs them.
std::string random_pattern(std::mt19937& rng) {
  std::string p;
  if (chance(rng, 15)) p += '^';
  int atoms = std::uniform_int_distribution<int>(1, 5)(rng);
  for (int i = 0; i < atoms; ++i) {
    int kind = std::uniform_int_distribution<int>(0, 9)(rng);
    if (kind < 5)
      p += pick(rng, letters);
    else if (kind < 6)
      p += pick(rng, ",;:-_!#");
    else if (kind < 8)
      p += '.';
    else
      p += random_class(rng);
    if (chance(rng, 35)) p += '*';
  }
  if (chance(rng, 15)) p += '$';
  return p;
}

// "start+length" of the oracle's first match in the line, or "none".
std::string oracle(const std::string& pattern, const std::string& line, bool fold) {
  regex_t re;
  if (regcomp(&re, pattern.c_str(), fold ? REG_ICASE : 0) != 0) return "bad";
  regmatch_t m;
  std::string out = regexec(&re, line.c_str(), 1, &m, 0) == 0
                        ? std::to_string(m.rm_so) + "+" + std::to_string(m.rm_eo - m.rm_so)
                        : "none";
  regfree(&re);
  return out;
}

TEST(PatternOracle, FirstMatchAndExtentAgreeWithPosix) {
  std::mt19937 rng(20261225);
  int compared = 0, found = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string pattern = random_pattern(rng);
    std::string line = random_text(rng);
    bool exact = chance(rng, 50);
    std::string ours = pattern_test::find(pattern.c_str(), line + "\nfurther", {.exact = exact});
    // A negated class also takes the line end, which the oracle never sees.
    std::size_t plus = ours.find('+');
    if (plus != std::string::npos && std::stol(ours) + std::stol(ours.substr(plus + 1)) > static_cast<long>(line.size()))
      continue;
    std::string theirs = oracle(pattern, line, !exact);
    ASSERT_EQ(ours, theirs) << "pattern \"" << pattern << "\" on \"" << line << "\"" << (exact ? " exact" : " folded");
    ++compared;
    if (ours != "none") ++found;
  }
  EXPECT_GT(compared, 15000);  // the skipped cases stay few
  EXPECT_GT(found, 5000);      // and many cases do match
}

// Bytes that make patterns interesting, escapes and all.
constexpr char fuzz_bytes[] = "ab.*+?^$[]-\\()<>\r x";

std::string mutate(std::mt19937& rng, std::string p) {
  int edits = std::uniform_int_distribution<int>(1, 4)(rng);
  for (int i = 0; i < edits; ++i) {
    std::size_t at = p.empty() ? 0 : std::uniform_int_distribution<std::size_t>(0, p.size() - 1)(rng);
    int op = std::uniform_int_distribution<int>(0, 2)(rng);
    if (op == 0 || p.empty())
      p.insert(p.begin() + static_cast<long>(at), pick(rng, fuzz_bytes));
    else if (op == 1)
      p.erase(at, 1);
    else
      p[at] = static_cast<char>(std::uniform_int_distribution<int>(1, 255)(rng));
  }
  return p.substr(0, NPATTERN - 1);
}

int polls_left;
bool budget_spent() { return --polls_left <= 0; }

// Compiles the pattern and scans the ring both ways from a random place (a character's
// start under UTF-8): every match lies after (before) its start, has the length of its
// text, holds its groups and, under UTF-8, begins and ends on character boundaries.
void compile_and_scan(std::mt19937& rng, const std::string& pattern, const Ring& ring, long last_from) {
  CompiledPattern p;
  const char* error = nullptr;
  if (!compile_pattern(pattern.c_str(), p, &error)) {
    ASSERT_NE(error, nullptr);
    ASSERT_TRUE(p.empty());
    return;
  }
  ASSERT_EQ(p.forward.back().kind, PAT_END);
  ASSERT_EQ(p.backward.back().kind, PAT_END);
  ASSERT_LE(p.groups, 9);
  auto on_boundary = [](TextPos pos) {
    return pos.line->used == 0 || char_start_at(pos.line->text(), pos.line->used, pos.offset) == pos.offset;
  };
  for (int direction : {DIR_FORWARD, DIR_REVERSE}) {
    polls_left = 4;
    MatchRules rules{ring.header(), chance(rng, 50), pattern_test::ascii_word, budget_spent};
    TextPos from_pos = ring.at(std::uniform_int_distribution<long>(0, last_from)(rng));
    from_pos.offset = char_start_at(from_pos.line->text(), from_pos.line->used, from_pos.offset);
    long from = ring.index_of(from_pos);
    MatchResult m;
    const PatternCells& cells = direction == DIR_FORWARD ? p.forward : p.backward;
    int status = scan_pattern(cells, direction, from_pos, rules, m);
    if (status != TRUE) continue;
    long start = ring.index_of(m.start), end = ring.index_of(m.end);
    ASSERT_EQ(end - start, m.length) << pattern;
    ASSERT_TRUE(direction == DIR_FORWARD ? start >= from : end <= from) << pattern;
    ASSERT_EQ(static_cast<long>(stream_text(m.start, m.length, ring.header()).size()), m.length);
    ASSERT_TRUE(on_boundary(m.start) && on_boundary(m.end)) << pattern << " at " << start << "+" << m.length;
    for (int g = 1; g <= p.groups; ++g) {
      if (m.group_start[g].line == nullptr) continue;
      long gs = ring.index_of(m.group_start[g]);
      ASSERT_TRUE(gs >= start && gs + m.group_size[g] <= end) << pattern << " group " << g;
    }
  }
}

TEST(PatternFuzz, CompilerAndMatcherStaySoundOnAnyPattern) {
  std::mt19937 rng(fuzz_seed(7));
  Ring ring("abc a.b\n\r[x]\\ ab*\n\naaaaaaaaab\n" + std::string(200, 'a'));
  std::string seed = "\\(a*\\)[^x-z]\\<b.\\>*$";
  for (int round = 0; round < 20000; ++round) {
    std::string pattern = chance(rng, 50) ? mutate(rng, seed) : mutate(rng, random_pattern(rng));
    ASSERT_NO_FATAL_FAILURE(compile_and_scan(rng, pattern, ring, 230));
  }
}

// Under UTF-8, on text of characters of every length, marks and stray bytes, with
// patterns that hold such characters too.
TEST(PatternFuzz, MatchesNeverStartOrEndInsideACharacterUnderUtf8) {
  set_utf8_text(true);
  ASSERT_TRUE(utf8_text()) << "no C.UTF-8 locale";
  static const char* const pieces[] = {"a", "b", "A", "\xC3\xA9", "\xC3\x89", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80",
                                       "\xCC\x81", "\xA9", "\xE4\xB8", "\xCE\xB1", "\xCE\x91", ".", "*", "[", "]",
                                       "^", "-", "\\", "$", "\r"};
  auto piece = [&](std::mt19937& r) { return std::string(pieces[std::uniform_int_distribution<int>(0, 20)(r)]); };
  std::mt19937 rng(fuzz_seed(13));
  std::string text;
  for (int i = 0; i < 120; ++i) text += i % 17 == 16 ? std::string("\n") : piece(rng);
  Ring ring(text);
  for (int round = 0; round < 20000; ++round) {
    std::string pattern;
    int n = std::uniform_int_distribution<int>(1, 6)(rng);
    for (int i = 0; i < n; ++i) pattern += piece(rng);
    ASSERT_NO_FATAL_FAILURE(compile_and_scan(rng, pattern.substr(0, NPATTERN - 1), ring, static_cast<long>(text.size())));
  }
  set_utf8_text(false);
  initchars();
}

}  // namespace
