#include "platform/cursormove.h"

#include <termcap.h>

#include <optional>

namespace {

using Way = std::optional<std::string>;  // none when the terminal has no such string

Way counted(const char* cap, int n) {
  if (cap == nullptr) return std::nullopt;
  const char* text = tgoto(cap, 0, n);
  return text != nullptr ? Way(text) : std::nullopt;
}

Way times(const char* cap, int n) {
  if (cap == nullptr) return std::nullopt;
  std::string text;
  for (int i = 0; i < n; ++i) text += cap;
  return text;
}

void keep_shorter(Way* best, const Way& candidate) {
  if (candidate && (!*best || candidate->size() < (*best)->size())) *best = candidate;
}

// A one-column string repeated beats a counted one only for a few columns or rows.
constexpr int FEW = 4;

Way along_row(const MoveCaps& caps, int from, int to) {
  if (from == to) return std::string();
  Way best;
  if (to == 0) keep_shorter(&best, std::string(caps.cr != nullptr ? caps.cr : "\r"));
  if (to < from && from - to <= FEW) keep_shorter(&best, times(caps.le, from - to));
  keep_shorter(&best, to < from ? counted(caps.LE, from - to) : counted(caps.RI, to - from));
  keep_shorter(&best, counted(caps.ch, to));
  return best;
}

Way across_rows(const MoveCaps& caps, int from, int to) {
  if (from == to) return std::string();
  Way best;
  if (to < from && from - to <= FEW) keep_shorter(&best, times(caps.up, from - to));
  keep_shorter(&best, to < from ? counted(caps.UP, from - to) : counted(caps.DO, to - from));
  return best;
}

}  // namespace

std::string cursor_move(const MoveCaps& caps, int from_row, int from_col, int row, int col, bool rows_relative) {
  if (from_row >= 0 && from_col >= 0 && from_row == row && from_col == col) return "";
  Way best;
  if (caps.cm != nullptr) best = std::string(tgoto(caps.cm, col, row));
  if (row == 0 && col == 0 && caps.ho != nullptr) keep_shorter(&best, std::string(caps.ho));
  if (from_row >= 0 && from_col >= 0 && (row == from_row || rows_relative)) {
    Way vertical = across_rows(caps, from_row, row), horizontal = along_row(caps, from_col, col);
    if (vertical && horizontal) keep_shorter(&best, *vertical + *horizontal);
  }
  return best.value_or("");
}
