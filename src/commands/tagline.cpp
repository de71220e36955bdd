#include "commands/tagline.h"

#include <algorithm>
#include <climits>

namespace {

// The white space of the old form's "%s %s %[^\n]" split.
bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool digit(char c) { return c >= '0' && c <= '9'; }

std::string_view skip_blanks(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && blank(s[i])) ++i;
  return s.substr(i);
}

std::string_view take_word(std::string_view& s) {
  s = skip_blanks(s);
  std::size_t i = 0;
  while (i < s.size() && !blank(s[i])) ++i;
  std::string_view word = s.substr(0, i);
  s = s.substr(i);
  return word;
}

// Tag, file and address: at tabs when there are at least two (a file name may hold
// spaces), else at white space.
void split_fields(std::string_view line, TagEntry& entry, std::string_view& address) {
  std::size_t first = line.find('\t');
  std::size_t second = first == std::string_view::npos ? first : line.find('\t', first + 1);
  if (second != std::string_view::npos) {
    entry.tag = line.substr(0, first);
    entry.file = line.substr(first + 1, second - first - 1);
    address = line.substr(second + 1);
    return;
  }
  entry.tag = take_word(line);
  entry.file = take_word(line);
  address = skip_blanks(line);
}

// "42", ending the address or followed by ";\"" and extension fields.
void parse_line_number(std::string_view address, TagEntry& entry) {
  long n = 0;
  std::size_t i = 0;
  for (; i < address.size() && digit(address[i]); ++i) n = n > (LONG_MAX - 9) / 10 ? LONG_MAX : n * 10 + (address[i] - '0');
  if (n < 1 || (i < address.size() && address[i] != ';' && !blank(address[i]))) return;
  entry.kind = TagAddress::LineNumber;
  entry.line = n;
}

// "/^text$/" or "?^text$?": the pattern ends at its closing delimiter, and what follows
// it (";\"" and extension fields) is not part of it. A backslash takes the next character
// as it is, so "\/" is the delimiter and "\\" one backslash.
void parse_pattern(std::string_view address, TagEntry& entry) {
  char delim = address[0];
  std::size_t i = 1;
  if (i < address.size() && address[i] == '^') {
    entry.at_start = true;
    ++i;
  }
  while (i < address.size()) {
    char c = address[i];
    if (c == delim) {
      entry.kind = TagAddress::Pattern;
      return;
    }
    if (c == '\\') {
      if (i + 1 < address.size()) entry.text += address[i + 1];
      i += 2;
      continue;
    }
    if (c == '$' && i + 1 < address.size() && address[i + 1] == delim) {
      entry.at_end = true;
    } else {
      entry.text += c;
    }
    ++i;
  }
  // No closing delimiter: not an address.
  entry.text.clear();
  entry.at_start = entry.at_end = false;
}

}  // namespace

int tag_slot(int c) { return c >= 0 && c < TAG_SLOTS ? c : -1; }

TagEntry parse_tag_line(std::string_view line) {
  TagEntry entry;
  std::string_view address;
  split_fields(line, entry, address);
  if (entry.tag.empty() || entry.file.empty() || address.empty()) return entry;
  if (digit(address[0]))
    parse_line_number(address, entry);
  else if (address[0] == '/' || address[0] == '?')
    parse_pattern(address, entry);
  return entry;
}

TagOrder tag_order(std::string_view word, std::string_view line) {
  std::size_t n = std::min(word.size(), line.size());
  for (std::size_t i = 0; i < n; ++i) {
    auto w = static_cast<unsigned char>(word[i]);
    auto l = static_cast<unsigned char>(line[i]);
    if (l != w) return l < w ? TagOrder::Before : TagOrder::After;
  }
  // The word alone or a beginning of it sorts before its entries, and so does a line
  // whose next byte sorts below the tab that ends the word in an entry ("main\x01").
  if (line.size() <= word.size()) return TagOrder::Before;
  auto next = static_cast<unsigned char>(line[word.size()]);
  if (next == '\t') return TagOrder::Entry;
  return next < '\t' ? TagOrder::Before : TagOrder::After;
}

bool is_tag_entry(std::string_view word, std::string_view line) {
  return line.size() > word.size() && line[word.size()] == '\t' && line.substr(0, word.size()) == word;
}

bool is_pseudo_tag(std::string_view line) { return line.substr(0, 2) == "!_"; }

int sorted_mark(std::string_view line) {
  constexpr std::string_view key = "!_TAG_FILE_SORTED";
  if (line.substr(0, key.size()) != key) return -1;
  std::string_view rest = skip_blanks(line.substr(key.size()));
  if (rest.empty() || rest[0] < '0' || rest[0] > '2') return -1;
  if (rest.size() > 1 && !blank(rest[1])) return -1;
  return rest[0] - '0';
}

std::size_t match_in_line(const TagEntry& entry, std::string_view text) {
  std::string_view want = entry.text;
  constexpr std::size_t none = std::string_view::npos;
  if (entry.at_start && entry.at_end) return text == want ? 0 : none;
  if (entry.at_start) return text.substr(0, want.size()) == want ? 0 : none;
  if (entry.at_end) return text.size() >= want.size() && text.substr(text.size() - want.size()) == want ? text.size() - want.size() : none;
  return text.find(want);
}
