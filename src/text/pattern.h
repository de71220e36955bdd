// The pattern matcher: compiles search patterns into cells and matches them against a
// ring of lines read as one stream of characters in which every line end is CR. It holds
// no editor state: the caller hands in the case rule, the word test and an abort poll.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "text/line.h"

inline constexpr int PAT_CR = '\r';   // a line end in the stream
inline constexpr int NPATTERN = 1025;  // pattern texts: 1,024 bytes and the NUL

enum PatternKind : uint16_t {
  PAT_END = 0,
  PAT_JUMPTABLE,
  PAT_LITSTRING,
  PAT_LITCHAR,
  PAT_ANY,
  PAT_CLASS,
  PAT_NCLASS,
  PAT_BOL,
  PAT_EOL,
  PAT_BOW,
  PAT_EOW,
  PAT_GROUP_BEGIN,
  PAT_GROUP_END,
  REPL_GROUP,  // replacements only
  REPL_MATCH,
};
inline constexpr uint16_t CLOSURE_STAR = 0x100;
inline constexpr uint16_t CLOSURE_PLUS = 0x200;
inline constexpr uint16_t CLOSURE_OPT = 0x400;
inline constexpr uint16_t CLOSURE_MASK = 0x700;
inline constexpr int NGROUPS = 10;  // group 0 is the whole match

// The skip table of a literal string; it always folds case, the verification applies
// the case rule.
struct JumpTable {
  int jump;        // probe move after a failed verification
  int last_index;  // length - 1
  int shift[256];  // 0 marks a possible last character
  char text[NPATTERN];
};
void make_delta(JumpTable& table, const char* text);

using ClassBitmap = std::array<unsigned char, 32>;
// Under UTF-8 the members of a class beyond ASCII, as ranges of code points.
using CodeRanges = std::vector<std::pair<int, int>>;

struct PatternCell {
  uint16_t kind = PAT_END;  // low byte the kind, high bits the closure
  int value = 0;            // the character of PAT_LITCHAR, a group number
  std::string text;         // PAT_LITSTRING (its bytes reversed in backward cells); under
                            // UTF-8 also the bytes of a PAT_LITCHAR
  std::shared_ptr<const ClassBitmap> set;
  std::shared_ptr<const CodeRanges> wide;  // a class's members beyond ASCII (UTF-8)
  std::shared_ptr<const JumpTable> table;

  int base() const { return kind & 0xFF; }
};
using PatternCells = std::vector<PatternCell>;

struct CompiledPattern {
  PatternCells forward;   // ends with PAT_END; empty when nothing is compiled
  PatternCells backward;  // the cells last to first, literal strings reversed
  int groups = 0;
  bool magical = false;   // a special character or an escape was used
  bool empty() const { return forward.empty() || forward[0].kind == PAT_END; }
};

// Compiles `pat`. On failure returns false, leaves `out` empty and sets *error to the
// message (a format for the message line).
bool compile_pattern(const char* pat, CompiledPattern& out, const char** error);

// The two cells of a plain search: the table, then the end.
PatternCells plain_cells(const JumpTable& table);

struct TextPos {
  Line* line;
  int32_t offset;
  bool operator==(const TextPos&) const = default;
};

struct MatchRules {
  Line* header;                     // the ring's header line: both ends of the text
  bool exact = false;               // letters match only in their own case
  int (*is_word)(int c) = nullptr;  // word characters, for \< and \>
  bool (*interrupted)() = nullptr;  // polled during long scans; true stops the scan
  bool text_end = false;            // a forward scan also tries the end of the text (an
                                    // empty match there, as a replacement wants)
};

struct MatchResult {
  TextPos start;  // leftmost end
  TextPos end;    // rightmost end
  long length;    // bytes of the stream, a line end counting as one
  TextPos group_start[NGROUPS];
  long group_size[NGROUPS];
};

inline constexpr int DIR_FORWARD = 0;
inline constexpr int DIR_REVERSE = 1;

// One scan from `from` in the direction: forward the first match starting at or after
// it, reverse the first match ending at or before it. TRUE with `out` filled, FALSE when
// there is none, ABORT when the poll stopped it. `cells` are the forward cells for a
// forward scan, the backward cells for a reverse one.
int scan_pattern(const PatternCells& cells, int direction, TextPos from, const MatchRules& rules,
                 MatchResult& out);

// Steps over one character of the stream in the direction (under UTF-8 a whole one, and
// c its code point); false at an end of the text.
bool step_char(TextPos& pos, int direction, Line* header, int& c);

// The text of `size` bytes of the stream from `start`, line ends as CR.
std::string stream_text(TextPos start, long size, Line* header);

// Whether the stream at pos reads text[0..len) under the case rule of `rules`, character
// by character; pos is then after it.
bool stream_matches(TextPos& pos, const char* text, int len, const MatchRules& rules);
