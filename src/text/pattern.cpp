// The pattern compiler and the backtracking matcher, with the skip-table search of
// literal strings that finds their candidate positions.
#include "text/pattern.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/chartab.h"
#include "base/status.h"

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
    ++p_;
    literal(c);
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
        if (open_.empty()) return literal(c);
        add(PAT_GROUP_END, open_.back(), false);
        open_.pop_back();
        return;
      case '<': return add(PAT_BOW, 0, false);
      case '>': return add(PAT_EOW, 0, false);
      default: return literal(c);
    }
  }

  // A run of literal characters from `first`; p_ is after it.
  void literal(int first) {
    std::string run(1, static_cast<char>(first));
    const char* last_start = nullptr;  // where the last gathered character began
    for (;;) {
      int c = static_cast<unsigned char>(*p_);
      if (c == '\0' || c == '.' || c == '[' || c == '$' || c == '^') break;
      if (c == '*' || c == '+' || c == '?') {
        if (run.size() > 1) {  // the closure takes the last character alone
          run.pop_back();
          p_ = last_start;
        }
        break;
      }
      if (c == '\\') {
        int e = static_cast<unsigned char>(p_[1]);
        if (e == '(' || e == ')' || e == '<' || e == '>') break;
        if (e == '\0') {  // a final backslash is itself
          last_start = p_++;
          run.push_back('\\');
          continue;
        }
        out_.magical = true;
        last_start = p_;
        p_ += 2;
        run.push_back(static_cast<char>(e));
        continue;
      }
      last_start = p_++;
      run.push_back(static_cast<char>(c));
    }
    if (run.size() == 1) return add(PAT_LITCHAR, static_cast<unsigned char>(run[0]), true);
    PatternCell cell;
    cell.kind = PAT_LITSTRING;
    cell.text = std::move(run);
    cells().push_back(std::move(cell));
    may_close_ = true;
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
    int prev = -1;  // the previous member
    for (;;) {
      int c = static_cast<unsigned char>(*p_);
      if (c == '\0' || (c == '\\' && p_[1] == '\0')) {
        error_ = "%%Character class not ended";
        return;
      }
      if (c == ']') break;
      if (c == '\\') {
        c = static_cast<unsigned char>(p_[1]);
        p_ += 2;
      } else if (c == '-' && prev >= 0 && p_[1] != ']' && p_[1] != '\0' &&
                 static_cast<unsigned char>(p_[1]) >= prev) {
        int to = static_cast<unsigned char>(p_[1]);
        for (int m = prev; m <= to; ++m) set_bit(*set, m);
        p_ += 2;
        prev = to;
        continue;
      } else {
        ++p_;
      }
      set_bit(*set, c);
      prev = c;
    }
    ++p_;  // the ]
    PatternCell cell;
    cell.kind = kind;
    cell.set = std::move(set);
    cells().push_back(std::move(cell));
    may_close_ = true;
    out_.magical = true;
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
      c = lp->at(pos.offset++);
      return true;
    }
    if (lp->next == header) return false;  // the end of the last line
    c = PAT_CR;
    pos = TextPos{lp->next, 0};
    return true;
  }
  if (pos.offset > 0) {
    c = lp->at(--pos.offset);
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
  int c;
  for (long i = 0; i < size && step_char(start, DIR_FORWARD, header, c); ++i) text.push_back(static_cast<char>(c));
  return text;
}

// ---------------------------------------------------------------- the matcher

namespace {

constexpr long POLL_EVERY = 1L << 16;  // steps between two polls

bool class_has(const ClassBitmap& set, int c, bool exact) {
  if (has_bit(set, c)) return true;
  return !exact && is_letter(c) && has_bit(set, chcase(c) & 0xFF);
}

class Matcher {
 public:
  Matcher(int direction, const MatchRules& rules) : dir_(direction), rules_(rules) {}

  int scan(const PatternCells& cells, TextPos from, MatchResult& out) {
    out_ = &out;
    const PatternCell* rest = cells.data();
    const JumpTable* table = nullptr;
    if (rest->kind == PAT_JUMPTABLE) {
      table = rest->table.get();
      ++rest;
    }
    TextPos pos = from;
    if (dir_ == DIR_REVERSE && pos.line == rules_.header) {
      if (pos.line->prev == rules_.header) return FALSE;
      pos = TextPos{pos.line->prev, pos.line->prev->used};  // the end of the last line
    }
    if (table != nullptr && table->last_index < 0) return FALSE;
    while (!at_end(pos)) {
      TextPos start = pos, after = pos;
      long len = 0;
      if (table != nullptr) {
        int found = find_literal(*table, pos, start, after);
        if (found != TRUE) return found;
        len = table->last_index + 1;
      }
      if (match(rest, after, len)) {
        out.length = length_;
        out.start = dir_ == DIR_FORWARD ? start : end_;
        out.end = dir_ == DIR_FORWARD ? end_ : start;
        out.group_start[0] = out.start;
        out.group_size[0] = length_;
        return TRUE;
      }
      if (aborted_) return ABORT;
      pos = start;
      int c;
      if (!step(pos, c)) break;
    }
    return FALSE;
  }

 private:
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

  // The one step over a character of the stream, in the scan direction or against it.
  bool step(TextPos& pos, int& c) { return step_char(pos, dir_, rules_.header, c); }
  bool step_back(TextPos& pos) {
    int c;
    return step_char(pos, 1 - dir_, rules_.header, c);
  }

  // The case rule: without EXACT a lower-case letter stands for its upper case.
  int fold(int c) const { return rules_.exact || !is_lower(c) ? c : chcase(c) & 0xFF; }
  bool eq(int a, int b) const { return fold(a & 0xFF) == fold(b & 0xFF); }

  // The one test of a character against a single-character cell.
  bool test(const PatternCell& cell, int c) const {
    switch (cell.base()) {
      case PAT_LITCHAR: return eq(cell.value, c);
      case PAT_ANY: return c != PAT_CR;
      case PAT_CLASS: return class_has(*cell.set, c, rules_.exact);
      case PAT_NCLASS: return !class_has(*cell.set, c, rules_.exact);
      default: return false;
    }
  }

  int char_after(const TextPos& pos) const {
    return pos.line != rules_.header && pos.offset < pos.line->used ? pos.line->at(pos.offset) : -1;
  }
  bool word_at(int c) const { return c >= 0 && rules_.is_word != nullptr && rules_.is_word(c); }

  bool match(const PatternCell* cp, TextPos pos, long len) {
    for (;; ++cp) {
      if (cp->kind & CLOSURE_MASK) return closure(cp, pos, len);
      int c;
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
          if (!word_at(char_after(pos)) || (pos.offset != 0 && word_at(pos.line->at(pos.offset - 1)))) return false;
          break;
        case PAT_EOW:
          if (pos.offset == 0 || !word_at(pos.line->at(pos.offset - 1)) || word_at(char_after(pos))) return false;
          break;
        case PAT_GROUP_BEGIN: group_edge(cp->value, pos, len, dir_ == DIR_FORWARD); break;
        case PAT_GROUP_END: group_edge(cp->value, pos, len, dir_ != DIR_FORWARD); break;
        case PAT_LITSTRING:
          for (char t : cp->text)
            if (!step(pos, c) || !eq(t, c)) return false;
          len += static_cast<long>(cp->text.size());
          if (poll(static_cast<long>(cp->text.size()))) return false;
          break;
        default:
          if (!step(pos, c) || !test(*cp, c)) return false;
          ++len;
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
    for (TextPos next = pos; count != most;) {
      int c;
      if (!step(next, c) || !test(*cp, c)) break;
      pos = next;
      ++count;
      if (poll(1)) return false;
    }
    for (; count >= least; --count) {
      if (match(cp + 1, pos, len + count)) return true;
      if (aborted_ || poll(1)) return false;
      if (count > least) step_back(pos);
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
        if (o >= lo && o <= hi && verify_stream(t.text, len, cand, after)) {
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
    int c;
    for (int j = 0; j < len; ++j)
      if (!step(pos, c) || !eq(t[j], c)) return false;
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
