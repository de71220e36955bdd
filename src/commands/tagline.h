// Lines of a tags file: the tag, the file and the address of an entry, in the old form
// split at white space and in the tab-separated form with extension fields. Knows
// nothing of the editor, so that it can be tested and fuzzed alone.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// Index slots of a line's first byte: one for each of the 256 values, so that a name of
// any first byte (a digit, "~", "$", "." or a byte of UTF-8) is found in a sorted file.
inline constexpr int TAG_SLOTS = 256;
int tag_slot(int c);  // -1 for a value outside a byte's

enum class TagAddress { Invalid, Pattern, LineNumber };

struct TagEntry {
  std::string_view tag;   // views into the parsed line
  std::string_view file;
  TagAddress kind = TagAddress::Invalid;
  std::string text;       // Pattern: the text to find, escapes resolved, anchors taken off
  bool at_start = false;  // Pattern: "^", the text begins a line
  bool at_end = false;    // Pattern: "$", the text ends a line
  long line = 0;          // LineNumber: from 1
};

// A line without its line end. An entry with no file or no usable address is Invalid.
TagEntry parse_tag_line(std::string_view line);

// How a line of a sorted tags file stands to the tag word looked for: it sorts before
// the word's entries (the word followed by a tab), it is one of them, or the search is over.
enum class TagOrder { Before, Entry, After };
TagOrder tag_order(std::string_view word, std::string_view line);
bool is_tag_entry(std::string_view word, std::string_view line);

bool is_pseudo_tag(std::string_view line);  // "!_TAG_FILE_FORMAT" and the like
// The value of a "!_TAG_FILE_SORTED" line: 0 unsorted, 1 sorted, 2 sorted with case
// folded; -1 for any other line.
int sorted_mark(std::string_view line);

// Where the entry's pattern matches a line of text (without its line end), or npos.
std::size_t match_in_line(const TagEntry& entry, std::string_view text);
