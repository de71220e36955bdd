// A line ring built from a text for the matcher tests ('\n' separates lines), and the
// answer of one scan as a short text.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "base/chartab.h"
#include "base/status.h"
#include "text/line.h"
#include "text/memory.h"
#include "text/pattern.h"

namespace pattern_test {

class Ring {
 public:
  explicit Ring(const std::string& text) {
    initchars();
    header_ = lalloc(0);
    header_->next = header_->prev = header_;
    std::size_t from = 0;
    for (;;) {
      std::size_t nl = text.find('\n', from);
      std::string piece = text.substr(from, nl == std::string::npos ? std::string::npos : nl - from);
      Line* lp = lalloc(static_cast<int>(piece.size()));
      std::memcpy(lp->text(), piece.data(), piece.size());
      lp->next = header_;
      lp->prev = header_->prev;
      header_->prev->next = lp;
      header_->prev = lp;
      if (nl == std::string::npos) break;
      from = nl + 1;
    }
  }
  ~Ring() {
    for (Line* lp = header_->next; lp != header_;) {
      Line* next = lp->next;
      release(lp);
      lp = next;
    }
    release(header_);
  }
  Ring(const Ring&) = delete;
  Ring& operator=(const Ring&) = delete;

  Line* header() const { return header_; }
  // The position `index` characters into the text (each line end one character).
  TextPos at(long index) const {
    Line* lp = header_->next;
    while (index > lp->used && lp->next != header_) {
      index -= lp->used + 1;
      lp = lp->next;
    }
    return TextPos{lp, static_cast<int32_t>(index)};
  }
  long index_of(TextPos pos) const {
    long index = 0;
    for (Line* lp = header_->next; lp != pos.line; lp = lp->next) index += lp->used + 1;
    return index + pos.offset;
  }

 private:
  Line* header_;
};

inline int ascii_word(int c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

struct Scan {
  bool plain = false;  // the plain search's skip table instead of the compiled pattern
  bool exact = false;
  int direction = DIR_FORWARD;
  long from = 0;  // index into the text; -1: the end-of-buffer position
  bool text_end = false;
};

// "start+length" of the match, "none", or the compile error; groups appended as
// " g1=text".
inline std::string find(const char* pattern, const std::string& text, Scan scan = {}) {
  initchars();  // the skip tables fold case through the case tables
  CompiledPattern compiled;
  const char* error = nullptr;
  JumpTable forward, backward;
  if (scan.plain) {
    std::string reversed(pattern);
    reversed.assign(reversed.rbegin(), reversed.rend());
    make_delta(forward, pattern);
    make_delta(backward, reversed.c_str());
    compiled.forward = plain_cells(forward);
    compiled.backward = plain_cells(backward);
  } else if (!compile_pattern(pattern, compiled, &error)) {
    return error;
  }
  Ring ring(text);
  MatchRules rules{ring.header(), scan.exact, ascii_word, nullptr, scan.text_end};
  TextPos from = scan.from < 0 ? TextPos{ring.header(), 0} : ring.at(scan.from);
  MatchResult m;
  const PatternCells& cells = scan.direction == DIR_FORWARD ? compiled.forward : compiled.backward;
  int status = scan_pattern(cells, scan.direction, from, rules, m);
  if (status != TRUE) return status == FALSE ? "none" : "abort";
  std::string out = std::to_string(ring.index_of(m.start)) + "+" + std::to_string(m.length);
  for (int g = 1; g <= compiled.groups; ++g) out += " g" + std::to_string(g) + "=" + stream_text(m.group_start[g], m.group_size[g], ring.header());
  return out;
}

}  // namespace pattern_test
