// The pattern compiler and the backtracking matcher, with the skip-table search of
// literal strings that finds their candidate positions.
#include "text/pattern.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/chartab.h"
#include "base/status.h"
#include "text/charset.h"

// ---------------------------------------------------------------- skip tables

void make_delta(JumpTable& table, const char* text) {
  int len = static_cast<int>(std::strlen(text));
  if (len > NPATTERN - 1) len = NPATTERN - 1;
  std::memcpy(table.text, text, static_cast<std::size_t>(len));
  table.text[len] = '\0';
  for (int& s : table.shift) s = len;
  auto set = [&](int c, int value) {
    table.shift[c] = value;
    if (is_letter(c)) table.shift[chcase(c) & 0xFF] = value;
  };
  for (int i = 0; i < len - 1; ++i) set(static_cast<unsigned char>(text[i]), len - 1 - i);
  table.last_index = len - 1;
  if (len == 0) {
    table.jump = 1;
    return;
  }
  int last = static_cast<unsigned char>(text[len - 1]);
  table.jump = table.shift[last] + len - 1;
  set(last, 0);
}

PatternCells plain_cells(const JumpTable& table) {
  PatternCells cells(2);
  cells[0].kind = PAT_JUMPTABLE;
  // The fixed tables outlive every pattern: the cell only points at them.
  cells[0].table = std::shared_ptr<const JumpTable>(std::shared_ptr<void>(), &table);
  return cells;
}

// ---------------------------------------------------------------- compiler

namespace {

bool has_bit(const ClassBitmap& set, int c) { return (set[static_cast<unsigned>(c) >> 3] >> (c & 7)) & 1; }
void set_bit(ClassBitmap& set, int c) { set[static_cast<unsigned>(c) >> 3] |= static_cast<unsigned char>(1 << (c & 7)); }

class Compiler {
 public:
  Compiler(const char* pat, CompiledPattern& out) : start_(pat), p_(pat), out_(out) {}

  bool run(const char** error) {
    while (*p_ != '\0' && error_ == nullptr) element();
    if (error_ == nullptr && !open_.empty()) error_ = "Group not ended";
    if (error_ != nullptr) {
      *error = error_;
      out_ = CompiledPattern{};
      return false;
    }
    cells().emplace_back();  // PAT_END
    build_backward();
    use_skip_table(out_.forward);
    use_skip_table(out_.backward);
    return true;
  }

 private:
  PatternCells& cells() { return out_.forward; }

  void add(uint16_t kind, int value, bool closable) {
    PatternCell cell;
    cell.kind = kind;
    cell.value = value;
    cells().push_back(std::move(cell));
    may_close_ = closable;
  }

  void element() {
    int c = static_cast<unsigned char>(*p_);
    if (c == '^' && p_ == start_) return special(PAT_BOL, false);
    if (c == '$' && p_[1] == '\0') return special(PAT_EOL, false);
    if (c == '.') return special(PAT_ANY, true);
    if (c == '[') return char_class();
    if ((c == '*' || c == '+' || c == '?') && may_close_) {
      cells().back().kind |= c == '*' ? CLOSURE_STAR : c == '+' ? CLOSURE_PLUS : CLOSURE_OPT;
      may_close_ = false;
      out_.magical = true;
      ++p_;
      return;
    }
    if (c == '\\' && p_[1] != '\0') return escape();
    literal_from(p_);
  }

  void special(uint16_t kind, bool closable) {
    add(kind, 0, closable);
    out_.magical = true;
    ++p_;
  }

  void escape() {
    int c = static_cast<unsigned char>(p_[1]);
    out_.magical = true;
    p_ += 2;
    switch (c) {
      case '(':
        if (++out_.groups >= NGROUPS) {
          error_ = "Too many groups";
          return;
        }
        open_.push_back(out_.groups);
        return add(PAT_GROUP_BEGIN, out_.groups, false);
      case ')':
        if (open_.empty()) return literal_from(p_ - 1);
        add(PAT_GROUP_END, open_.back(), false);
        open_.pop_back();
        return;
      case '<': return add(PAT_BOW, 0, false);
      case '>': return add(PAT_EOW, 0, false);
      default: return literal_from(p_ - 1);
    }
  }

  // The bytes of the character at p: a whole UTF-8 character under UTF-8, else one.
  static int char_len(const char* p) { return next_char(p, static_cast<int>(std::strlen(p)), 0); }

  // A literal run from the character at `first`, which p_ may stand on or after.
  void literal_from(const char* first) {
    int n = char_len(first);
    p_ = first + n;
    literal(first, n);
  }

  // A run of literal characters from first[0..n); p_ is after it.
  void literal(const char* first, int n) {
    std::string run(first, static_cast<std::size_t>(n));
    int chars = 1;
    const char* last_start = nullptr;  // where the last gathered character began
    int last_len = 0;                  // and its bytes
    for (;;) {
      int c = static_cast<unsigned char>(*p_);
      if (c == '\0' || c == '.' || c == '[' || c == '$' || c == '^') break;
      if (c == '*' || c == '+' || c == '?') {
        if (chars > 1) {  // the closure takes the last character alone
          run.resize(run.size() - static_cast<std::size_t>(last_len));
          p_ = last_start;
          --chars;
        }
        break;
      }
      last_start = p_;
      if (c == '\\') {
        int e = static_cast<unsigned char>(p_[1]);
        if (e == '(' || e == ')' || e == '<' || e == '>') break;
        if (e == '\0') {  // a final backslash is itself
          ++p_;
          run.push_back('\\');
          last_len = 1;
          ++chars;
          continue;
        }
        out_.magical = true;
        ++p_;
      }
      int len = char_len(p_);
      run.append(p_, static_cast<std::size_t>(len));
      p_ += len;
      last_len = len;
      ++chars;
    }
    if (chars == 1) return literal_char(run);
    PatternCell cell;
    cell.kind = PAT_LITSTRING;
    cell.text = std::move(run);
    cells().push_back(std::move(cell));
    may_close_ = true;
  }

  // A single literal character: under UTF-8 its bytes are kept for the comparison.
  void literal_char(const std::string& bytes) {
    if (!utf8_text()) return add(PAT_LITCHAR, static_cast<unsigned char>(bytes[0]), true);
    add(PAT_LITCHAR, code_at(bytes.data(), static_cast<int>(bytes.size()), 0), true);
    cells().back().text = bytes;
  }

  void char_class() {
    ++p_;
    uint16_t kind = PAT_CLASS;
    if (*p_ == '^') {
      kind = PAT_NCLASS;
      ++p_;
    }
    if (*p_ == ']') {
      error_ = "%%No characters in character class";
      return;
    }
    auto set = std::make_shared<ClassBitmap>();
    set->fill(0);
    auto wide = std::make_shared<CodeRanges>();
    int prev = -1;  // the previous member, when a range may start from it
    for (;;) {
      int c = static_cast<unsigned char>(*p_);
      if (c == '\0' || (c == '\\' && p_[1] == '\0')) {
        error_ = "%%Character class not ended";
        return;
      }
      if (c == ']') break;
      if (c == '\\') {
        ++p_;
      } else if (c == '-' && prev >= 0 && p_[1] != ']' && p_[1] != '\0') {
        Member to = member_at(p_ + 1);
        if (to.rangeable && to.code >= prev) {
          add_range(*set, *wide, prev, to.code);
          p_ += 1 + to.len;
          prev = to.code;
          continue;
        }
      }
      Member m = member_at(p_);
      if (m.rangeable)
        add_range(*set, *wide, m.code, m.code);
      else
        set_bit(*set, static_cast<unsigned char>(*p_));  // a stray byte stands for itself
      p_ += m.len;
      prev = m.rangeable ? m.code : -1;
    }
    ++p_;  // the ]
    PatternCell cell;
    cell.kind = kind;
    cell.set = std::move(set);
    if (!wide->empty()) cell.wide = std::move(wide);
    cells().push_back(std::move(cell));
    may_close_ = true;
    out_.magical = true;
  }

  // A class member: a byte, or under UTF-8 a whole character (a stray byte can start no
  // range, since it is no code point).
  struct Member {
    int code;
    int len;
    bool rangeable;
  };
  static Member member_at(const char* p) {
    int len = char_len(p);
    if (!utf8_text()) return Member{static_cast<unsigned char>(*p), len, true};
    int code = utf8_decode(p, len).code;
    return Member{code, len, code != NOT_VALID};
  }

  // Under UTF-8 the bitmap holds ASCII members and stray bytes, the list the code points
  // beyond ASCII.
  static void add_range(ClassBitmap& set, CodeRanges& wide, int from, int to) {
    int bits_to = utf8_text() ? std::min(to, 0x7F) : to;
    for (int m = from; m <= bits_to; ++m) set_bit(set, m);
    if (utf8_text() && to > 0x7F) wide.emplace_back(std::max(from, 0x80), to);
  }

  void build_backward() {
    const PatternCells& f = out_.forward;
    PatternCells& b = out_.backward;
    for (auto it = f.rbegin() + 1; it != f.rend(); ++it) {
      b.push_back(*it);
      if (it->kind == PAT_LITSTRING) std::reverse(b.back().text.begin(), b.back().text.end());
    }
    b.emplace_back();
  }

  static void use_skip_table(PatternCells& cells) {
    PatternCell& first = cells[0];
    if (first.kind != PAT_LITSTRING) return;
    auto table = std::make_shared<JumpTable>();
    make_delta(*table, first.text.c_str());
    first.table = std::move(table);
    first.kind = PAT_JUMPTABLE;
  }

  const char* start_;
  const char* p_;
  CompiledPattern& out_;
  bool may_close_ = false;
  std::vector<int> open_;  // group numbers not yet closed
  const char* error_ = nullptr;
};

}  // namespace

bool compile_pattern(const char* pat, CompiledPattern& out, const char** error) {
  out = CompiledPattern{};
  try {
    return Compiler(pat, out).run(error);
  } catch (const std::bad_alloc&) {
    out = CompiledPattern{};
    *error = "%%Out of memory";
    return false;
  }
}

// ---------------------------------------------------------------- the stream

bool step_char(TextPos& pos, int direction, Line* header, int& c) {
  Line* lp = pos.line;
  if (direction == DIR_FORWARD) {
    if (lp == header) return false;
    if (pos.offset < lp->used) {
      int at = pos.offset;
      pos.offset = next_char(lp->text(), lp->used, at);
      c = pos.offset - at > 1 ? code_at(lp->text(), lp->used, at) : lp->at(at);
      return true;
    }
    if (lp->next == header) return false;  // the end of the last line
    c = PAT_CR;
    pos = TextPos{lp->next, 0};
    return true;
  }
  if (pos.offset > 0) {
    int at = pos.offset;
    pos.offset = prev_char(lp->text(), lp->used, at);
    c = at - pos.offset > 1 ? code_at(lp->text(), lp->used, pos.offset) : lp->at(pos.offset);
    return true;
  }
  if (lp->prev == header) return false;  // the start of the first line
  c = PAT_CR;
  pos = TextPos{lp->prev, lp->prev->used};
  return true;
}

std::string stream_text(TextPos start, long size, Line* header) {
  std::string text;
  text.reserve(static_cast<std::size_t>(size));
  for (long i = 0; i < size && start.line != header; ++i) {
    Line* lp = start.line;
    if (start.offset < lp->used) {
      text.push_back(static_cast<char>(lp->at(start.offset++)));
    } else if (lp->next != header) {
      text.push_back(static_cast<char>(PAT_CR));
      start = TextPos{lp->next, 0};
    } else {
      break;
    }
  }
  return text;
}

// ---------------------------------------------------------------- the matcher

namespace {

constexpr long POLL_EVERY = 1L << 16;  // steps between two polls

// One character of the stream as stepped over: its first code point (the byte under a
// single-byte locale) and its bytes; a line end is one CR.
struct StreamChar {
  int c = 0;
  const char* bytes = nullptr;
  int len = 0;
  bool stray() const { return utf8_text() && len == 1 && static_cast<unsigned char>(bytes[0]) >= 0x80; }
};

bool in_ranges(const CodeRanges* wide, int code) {
  if (wide == nullptr) return false;
  for (const auto& [from, to] : *wide)
    if (code >= from && code <= to) return true;
  return false;
}

bool class_has(const PatternCell& cell, const StreamChar& ch, bool exact) {
  const ClassBitmap& set = *cell.set;
  int c = ch.c;
  if (ch.stray()) return has_bit(set, static_cast<unsigned char>(ch.bytes[0]));
  if (utf8_text() && c >= 0x80) {
    const CodeRanges* wide = cell.wide.get();
    if (in_ranges(wide, c)) return true;
    return !exact && (in_ranges(wide, utf8_upper(c)) || in_ranges(wide, utf8_lower(c)));
  }
  if (has_bit(set, c)) return true;
  return !exact && is_letter(c) && has_bit(set, chcase(c) & 0xFF);
}

// Whether two UTF-8 characters (each with its marks) are one under the case rule: their
// first code points fold to one upper case and the rest is the same. A stray byte only
// matches itself.
bool same_character(const char* a, int alen, const char* b, int blen, bool exact) {
  if (alen != blen) return false;
  if (std::memcmp(a, b, static_cast<std::size_t>(alen)) == 0) return true;
  if (exact) return false;
  Decoded da = utf8_decode(a, alen), db = utf8_decode(b, blen);
  if (da.code == NOT_VALID || db.code == NOT_VALID || da.len != db.len) return false;
  if (std::memcmp(a + da.len, b + db.len, static_cast<std::size_t>(alen - da.len)) != 0) return false;
  auto fold = [](int code) { return code < 0x80 ? (is_lower(code) ? chcase(code) & 0xFF : code) : utf8_upper(code); };
  return fold(da.code) == fold(db.code);
}

// A literal's text as a cell holds it (its bytes reversed for a reverse scan) copied to
// `out` in reading order, whose characters can then be decoded; returns its length.
int reading_order(const char* t, int len, bool reversed, char (&out)[NPATTERN]) {
  len = std::min(len, NPATTERN);
  if (reversed)
    std::reverse_copy(t, t + len, out);
  else
    std::memcpy(out, t, static_cast<std::size_t>(len));
  return len;
}

// Whether the skip table finds every place of the literal: its shifts fold only ASCII
// letters, so under UTF-8 a folded literal must hold no character with another case.
bool skip_table_finds(const char* table_text, int len, bool exact, bool reversed) {
  if (!utf8_text() || exact) return true;
  char text[NPATTERN];
  len = reading_order(table_text, len, reversed, text);
  for (int i = 0; i < len; i = next_char(text, len, i)) {
    if (static_cast<unsigned char>(text[i]) < 0x80) continue;
    Decoded d = utf8_decode(text + i, len - i);
    if (d.code != NOT_VALID && (utf8_upper(d.code) != d.code || utf8_lower(d.code) != d.code)) return false;
  }
  return true;
}

class Matcher {
 public:
  Matcher(int direction, const MatchRules& rules) : dir_(direction), rules_(rules) {}

  int scan(const PatternCells& cells, TextPos from, MatchResult& out) {
    out_ = &out;
    const PatternCell* rest = cells.data();
    const JumpTable* table = nullptr;
    // A literal the skip table cannot find is tried at each character.
    if (rest->kind == PAT_JUMPTABLE && skip_table_finds(rest->table->text, rest->table->last_index + 1, rules_.exact, dir_ == DIR_REVERSE)) {
      table = rest->table.get();
      ++rest;
    }
    TextPos pos = from;
    if (dir_ == DIR_REVERSE && pos.line == rules_.header) {
      if (pos.line->prev == rules_.header) return FALSE;
      pos = TextPos{pos.line->prev, pos.line->prev->used};  // the end of the last line
    }
    if (table != nullptr && table->last_index < 0) return FALSE;
    EdgeBytes edges{};
    bool filtered = table == nullptr && rest->kind == PAT_JUMPTABLE && literal_edges(*rest->table, edges);
    while (!at_end(pos)) {
      if (filtered) {
        int found = skip_to_edge(edges, pos);
        if (found != TRUE) return found;
        if (!on_boundary(pos)) {  // a mark's byte, inside the character it belongs to
          if (!move_on(pos)) break;
          continue;
        }
      }
      TextPos start = pos, after = pos;
      long len = 0;
      bool placed = true;
      if (table != nullptr) {
        int found = find_literal(*table, pos, start, after);
        if (found != TRUE) return found;
        len = table->last_index + 1;
        placed = on_boundary(start) && on_boundary(after);
      }
      if (placed && match(rest, after, len)) return found(start);
      if (aborted_) return ABORT;
      pos = start;
      if (!move_on(pos)) break;
    }
    // Asked for, the end of the text is a place as well, where an empty match (x*, $)
    // may stand.
    if (rules_.text_end && dir_ == DIR_FORWARD && table == nullptr && pos.line != rules_.header && at_end(pos) &&
        match(rest, pos, 0))
      return found(pos);
    return aborted_ ? ABORT : FALSE;
  }

 private:
  // ------------------------------------------------------------ folded UTF-8 literals

  // The bytes a literal's first character in the scan direction may have at its edge
  // there (its first byte forward, its last byte in reverse) in any of its cases.
  using EdgeBytes = std::array<bool, 256>;

  bool literal_edges(const JumpTable& t, EdgeBytes& edges) const {
    char text[NPATTERN];
    int len = reading_order(t.text, t.last_index + 1, dir_ == DIR_REVERSE, text);
    int from = dir_ == DIR_FORWARD ? 0 : prev_char(text, len, len);
    int to = dir_ == DIR_FORWARD ? next_char(text, len, 0) : len;
    if (text[from] == PAT_CR) return false;  // a line end: no byte to look for
    Decoded d = utf8_decode(text + from, to - from);
    if (d.code == NOT_VALID || (dir_ == DIR_REVERSE && d.len < to - from)) {
      edges[static_cast<unsigned char>(text[dir_ == DIR_FORWARD ? from : to - 1])] = true;  // a stray byte or a mark
      return true;
    }
    int ascii_other = d.code < 0x80 && is_letter(d.code) ? chcase(d.code) & 0xFF : d.code;
    for (int code : {d.code, utf8_upper(d.code), utf8_lower(d.code), ascii_other}) {
      char bytes[MAX_SEQUENCE];
      int n = utf8_encode(code, bytes);
      edges[static_cast<unsigned char>(bytes[dir_ == DIR_FORWARD ? 0 : n - 1])] = true;
    }
    return true;
  }

  // Moves pos on to the next place, in the scan direction, where such a byte stands at
  // the literal's edge: TRUE, FALSE at the end of the text, ABORT.
  int skip_to_edge(const EdgeBytes& edges, TextPos& pos) {
    for (;;) {
      Line* lp = pos.line;
      const unsigned char* text = reinterpret_cast<const unsigned char*>(lp->text());
      if (dir_ == DIR_FORWARD) {
        for (int o = pos.offset; o < lp->used; ++o)
          if (edges[text[o]]) {
            pos.offset = o;
            return TRUE;
          }
        if (lp->next == rules_.header) return FALSE;
        pos = TextPos{lp->next, 0};
      } else {
        for (int o = pos.offset; o > 0; --o)
          if (edges[text[o - 1]]) {
            pos.offset = o;
            return TRUE;
          }
        if (lp->prev == rules_.header) return FALSE;
        pos = TextPos{lp->prev, lp->prev->used};
      }
      if (poll(lp->used + 16)) return ABORT;
    }
  }

  int found(TextPos start) {
    out_->length = length_;
    out_->start = dir_ == DIR_FORWARD ? start : end_;
    out_->end = dir_ == DIR_FORWARD ? end_ : start;
    out_->group_start[0] = out_->start;
    out_->group_size[0] = length_;
    return TRUE;
  }

  bool at_end(const TextPos& pos) const {
    if (dir_ == DIR_FORWARD) return pos.line == rules_.header || (pos.line->next == rules_.header && pos.offset == pos.line->used);
    return pos.offset == 0 && pos.line->prev == rules_.header;
  }

  bool poll(long steps) {
    steps_ += steps;
    if (steps_ < POLL_EVERY) return false;
    steps_ = 0;
    if (rules_.interrupted != nullptr && rules_.interrupted()) aborted_ = true;
    return aborted_;
  }

  // The one step over a character of the stream, in the scan direction or against it;
  // the bytes stepped over (a line end counts one) are the step's length.
  bool step(TextPos& pos, StreamChar& ch) const { return step_in(pos, dir_, ch); }
  int step_back(TextPos& pos) const {
    StreamChar ch;
    return step_in(pos, 1 - dir_, ch) ? ch.len : 0;
  }
  bool step_in(TextPos& pos, int direction, StreamChar& ch) const {
    TextPos was = pos;
    if (!step_char(pos, direction, rules_.header, ch.c)) return false;
    static const char line_end = PAT_CR;
    if (pos.line != was.line) {
      ch.bytes = &line_end;
      ch.len = 1;
    } else {
      int from = std::min(was.offset, pos.offset);
      ch.bytes = pos.line->text() + from;
      ch.len = std::max(was.offset, pos.offset) - from;
    }
    return true;
  }

  // A place where a match may begin or end: never inside a character.
  bool on_boundary(const TextPos& pos) const {
    if (!utf8_text() || pos.line == rules_.header) return true;
    return char_start_at(pos.line->text(), pos.line->used, pos.offset) == pos.offset;
  }
  // On from a failed candidate, which may lie inside a character (a literal that starts
  // with a stray byte, or ends before a mark): to the end of that character in the scan
  // direction.
  bool move_on(TextPos& pos) const {
    if (!on_boundary(pos)) {
      const char* text = pos.line->text();
      int start = char_start_at(text, pos.line->used, pos.offset);
      pos.offset = dir_ == DIR_FORWARD ? next_char(text, pos.line->used, start) : start;
      return true;
    }
    StreamChar ch;
    return step(pos, ch);
  }

  // The case rule: without EXACT a lower-case letter stands for its upper case.
  int fold(int c) const { return rules_.exact || !is_lower(c) ? c : chcase(c) & 0xFF; }
  bool eq(int a, int b) const { return fold(a & 0xFF) == fold(b & 0xFF); }
  // A character of the stream against one of the pattern, p[0..plen).
  bool eq(const StreamChar& ch, const char* p, int plen) const {
    if (!utf8_text()) return eq(ch.c, static_cast<unsigned char>(*p));
    return same_character(ch.bytes, ch.len, p, plen, rules_.exact);
  }

  // The one test of a character against a single-character cell.
  bool test(const PatternCell& cell, const StreamChar& ch) const {
    switch (cell.base()) {
      case PAT_LITCHAR:
        if (!cell.text.empty()) return eq(ch, cell.text.data(), static_cast<int>(cell.text.size()));
        return eq(cell.value, ch.c);
      case PAT_ANY: return ch.c != PAT_CR;
      case PAT_CLASS: return class_has(cell, ch, rules_.exact);
      case PAT_NCLASS: return !class_has(cell, ch, rules_.exact);
      default: return false;
    }
  }

 public:
  // Reads the literal t[0..len) (in scan order: its bytes reversed in a reverse scan)
  // from pos, character by character; pos is then after it.
  bool literal_at(TextPos& pos, const char* t, int len) {
    StreamChar ch;
    if (!utf8_text()) {
      for (int j = 0; j < len; ++j)
        if (!step(pos, ch) || !eq(ch.c, static_cast<unsigned char>(t[j]))) return false;
      return true;
    }
    if (dir_ == DIR_FORWARD) {
      for (int j = 0; j < len;) {
        int k = next_char(t, len, j);
        if (!step(pos, ch) || !eq(ch, t + j, k - j)) return false;
        j = k;
      }
      return true;
    }
    char text[NPATTERN];  // whose characters it walks back
    len = reading_order(t, len, true, text);
    for (int j = len; j > 0;) {
      int k = prev_char(text, len, j);
      if (!step(pos, ch) || !eq(ch, text + k, j - k)) return false;
      j = k;
    }
    return true;
  }

 private:
  // The code points on either side of pos for the word tests; -1 for none or a stray byte.
  int char_after(const TextPos& pos) const {
    if (pos.line == rules_.header || pos.offset >= pos.line->used) return -1;
    if (!utf8_text()) return pos.line->at(pos.offset);
    return code_or_none(pos.line, pos.offset);
  }
  int char_before(const TextPos& pos) const {
    if (!utf8_text()) return pos.line->at(pos.offset - 1);
    return code_or_none(pos.line, prev_char(pos.line->text(), pos.line->used, pos.offset));
  }
  static int code_or_none(const Line* lp, int at) {
    Decoded d = utf8_decode(lp->text() + at, lp->used - at);
    return d.code;  // NOT_VALID, below 0, for a stray byte
  }
  bool word_at(int c) const { return c >= 0 && rules_.is_word != nullptr && rules_.is_word(c); }

  bool match(const PatternCell* cp, TextPos pos, long len) {
    for (;; ++cp) {
      if (cp->kind & CLOSURE_MASK) return closure(cp, pos, len);
      StreamChar ch;
      switch (cp->base()) {
        case PAT_END:
          end_ = pos;
          length_ = len;
          return true;
        case PAT_BOL:
          if (pos.offset != 0) return false;
          break;
        case PAT_EOL:
          if (pos.line == rules_.header || pos.offset != pos.line->used) return false;
          break;
        case PAT_BOW:
          if (!word_at(char_after(pos)) || (pos.offset != 0 && word_at(char_before(pos)))) return false;
          break;
        case PAT_EOW:
          if (pos.offset == 0 || !word_at(char_before(pos)) || word_at(char_after(pos))) return false;
          break;
        case PAT_GROUP_BEGIN: group_edge(cp->value, pos, len, dir_ == DIR_FORWARD); break;
        case PAT_GROUP_END: group_edge(cp->value, pos, len, dir_ != DIR_FORWARD); break;
        case PAT_LITSTRING:
          if (!literal_at(pos, cp->text.data(), static_cast<int>(cp->text.size()))) return false;
          len += static_cast<long>(cp->text.size());
          if (poll(static_cast<long>(cp->text.size()))) return false;
          break;
        case PAT_JUMPTABLE:  // a literal the skip table does not find (UTF-8 letters folded)
          if (!literal_at(pos, cp->table->text, cp->table->last_index + 1)) return false;
          len += cp->table->last_index + 1;
          if (poll(cp->table->last_index + 1)) return false;
          break;
        default:
          if (!step(pos, ch) || !test(*cp, ch)) return false;
          len += ch.len;
          if (poll(1)) return false;
          break;
      }
    }
  }

  // A group edge met first in the scan direction opens it, the other closes it; the
  // start kept is always the leftmost end.
  void group_edge(int g, TextPos pos, long len, bool opening) {
    if (opening) {
      opened_len_[g] = len;
      if (dir_ == DIR_FORWARD) out_->group_start[g] = pos;
      return;
    }
    out_->group_size[g] = len - opened_len_[g];
    if (dir_ != DIR_FORWARD) out_->group_start[g] = pos;
  }

  bool closure(const PatternCell* cp, TextPos pos, long len) {
    long most = (cp->kind & CLOSURE_OPT) ? 1 : -1;
    long least = (cp->kind & CLOSURE_PLUS) ? 1 : 0;
    long count = 0;
    long bytes = 0;  // of the count characters taken
    for (TextPos next = pos; count != most;) {
      StreamChar ch;
      if (!step(next, ch) || !test(*cp, ch)) break;
      pos = next;
      ++count;
      bytes += ch.len;
      if (poll(1)) return false;
    }
    for (; count >= least; --count) {
      if (match(cp + 1, pos, len + bytes)) return true;
      if (aborted_ || poll(1)) return false;
      if (count > least) bytes -= step_back(pos);
    }
    return false;
  }

  // ------------------------------------------------------------ literal candidates

  // Finds the next place of the table's literal: TRUE with `start` where it begins in
  // the scan direction and `after` past it, FALSE when there is none, ABORT.
  int find_literal(const JumpTable& t, TextPos from, TextPos& start, TextPos& after) {
    int len = t.last_index + 1;
    if (std::memchr(t.text, PAT_CR, static_cast<std::size_t>(len)) != nullptr)
      return find_across_lines(t, from, start, after);
    for (Line* lp = from.line; lp != rules_.header;) {
      const unsigned char* text = reinterpret_cast<const unsigned char*>(lp->text());
      int at = dir_ == DIR_FORWARD ? find_in_line_forward(t, text, lp->used, lp == from.line ? from.offset : 0)
                                   : find_in_line_backward(t, text, lp == from.line ? from.offset : lp->used);
      if (at >= 0) {
        start = TextPos{lp, dir_ == DIR_FORWARD ? at : at + len};
        after = TextPos{lp, dir_ == DIR_FORWARD ? at + len : at};
        return TRUE;
      }
      if (poll(lp->used + 16)) return ABORT;
      lp = dir_ == DIR_FORWARD ? lp->next : lp->prev;
    }
    return FALSE;
  }

  bool same_text(const char* t, const unsigned char* text, int len) const {
    for (int j = 0; j < len; ++j)
      if (!eq(t[j], text[j])) return false;
    return true;
  }

  // The first place at or after `from` where the literal lies wholly in the line.
  int find_in_line_forward(const JumpTable& t, const unsigned char* text, int used, int from) const {
    int last = t.last_index;
    for (int probe = from + last; probe < used;) {
      int shift = t.shift[text[probe]];
      if (shift != 0) {
        probe += shift;
        continue;
      }
      int cand = probe - last;
      if (same_text(t.text, text + cand, last + 1)) return cand;
      probe = cand + t.jump;
    }
    return -1;
  }

  // The last place ending at or before `limit`; the table holds the literal reversed.
  int find_in_line_backward(const JumpTable& t, const unsigned char* text, int limit) const {
    int len = t.last_index + 1;
    char forward[NPATTERN];
    for (int j = 0; j < len; ++j) forward[j] = t.text[len - 1 - j];
    for (int probe = limit - len; probe >= 0;) {
      int shift = t.shift[text[probe]];
      if (shift != 0) {
        probe -= shift;
        continue;
      }
      if (same_text(forward, text + probe, len)) return probe;
      probe -= t.jump - t.last_index;
    }
    return -1;
  }

  // A literal holding a line end: its text up to the first line end (forward) or after
  // the last one (reverse) must close or open a line, so each line has one candidate;
  // a line that holds CR bytes of its own is tried at every place.
  int find_across_lines(const JumpTable& t, TextPos from, TextPos& start, TextPos& after) {
    int len = t.last_index + 1;
    int lead = static_cast<int>(std::strchr(t.text, PAT_CR) - t.text);  // in scan order
    bool forward = dir_ == DIR_FORWARD;
    for (Line* lp = from.line; lp != rules_.header;) {
      int lo = forward && lp == from.line ? from.offset : 0;
      int hi = !forward && lp == from.line ? from.offset : lp->used;
      bool any_place = std::memchr(lp->text(), PAT_CR, static_cast<std::size_t>(lp->used)) != nullptr;
      int first = any_place ? (forward ? lo : hi) : (forward ? lp->used - lead : lead);
      int last = any_place ? (forward ? hi : lo) : first;
      for (int o = first;; o += forward ? 1 : -1) {
        TextPos cand{lp, o};
        if (o >= lo && o <= hi && on_boundary(cand) && verify_stream(t.text, len, cand, after)) {
          start = cand;
          return TRUE;
        }
        if (o == last) break;
      }
      if (poll(len + 16 + (any_place ? lp->used : 0))) return ABORT;
      lp = dir_ == DIR_FORWARD ? lp->next : lp->prev;
    }
    return FALSE;
  }

  bool verify_stream(const char* t, int len, TextPos pos, TextPos& after) {
    if (!literal_at(pos, t, len)) return false;
    after = pos;
    return true;
  }

  int dir_;
  const MatchRules& rules_;
  MatchResult* out_ = nullptr;
  TextPos end_{};
  long length_ = 0;
  long opened_len_[NGROUPS] = {};
  long steps_ = 0;
  bool aborted_ = false;
};

}  // namespace

int scan_pattern(const PatternCells& cells, int direction, TextPos from, const MatchRules& rules, MatchResult& out) {
  out = MatchResult{};
  if (cells.empty()) return FALSE;
  Matcher matcher(direction, rules);
  return matcher.scan(cells, from, out);
}

bool stream_matches(TextPos& pos, const char* text, int len, const MatchRules& rules) {
  return Matcher(DIR_FORWARD, rules).literal_at(pos, text, len);
}
