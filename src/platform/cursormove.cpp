/*
 * Builds the candidate byte strings for a cursor move and keeps the shortest. The absolute move
 * and home are offered first; when the starting position is known, a row part and a column part
 * are joined as a relative rival. Counted strings are cached in expanded_, which even the const
 * methods fill.
 */
#include "platform/cursormove.h"

#include <termcap.h>

namespace {

// A one-column string repeated beats a counted one only for a few columns or rows.
constexpr int FEW = 4;
// Counts up to this are kept expanded: rows and columns of any usual terminal.
constexpr int KEPT = 512;

using Way = std::optional<std::string>;

Way times(const char* cap, int n) {
  if (cap == nullptr) return std::nullopt;
  std::string text;
  for (int i = 0; i < n; ++i) text += cap;
  return text;
}

void keep_shorter(Way* best, const Way& candidate) {
  // A tie keeps the earlier candidate.
  if (candidate && (!*best || candidate->size() < (*best)->size())) *best = candidate;
}

}  // namespace

CursorMoves::Way CursorMoves::counted(Counted which, int n) const {
  const char* const caps[COUNTED] = {caps_.UP, caps_.DO, caps_.LE, caps_.RI, caps_.ch};
  const char* cap = caps[which];
  if (cap == nullptr) return std::nullopt;
  std::vector<std::string>& kept = expanded_[which];
  // An empty slot means this count has not been expanded yet, since resizing fills the gaps with
  // empty strings.
  if (n < KEPT && n < static_cast<int>(kept.size()) && !kept[n].empty()) return kept[n];
  const char* text = tgoto(cap, 0, n);
  if (text == nullptr) return std::nullopt;
  if (n >= KEPT) return std::string(text);
  if (static_cast<int>(kept.size()) <= n) kept.resize(n + 1);
  return kept[n] = text;
}

CursorMoves::Way CursorMoves::along_row(int from, int to) const {
  if (from == to) return std::string();
  Way best;
  if (to == 0) keep_shorter(&best, std::string(caps_.cr != nullptr ? caps_.cr : "\r"));
  // Going from column 10 to 7 with a one-byte le costs 3 bytes, where a counted string such as ESC
  // [3D takes 4.
  if (to < from && from - to <= FEW) keep_shorter(&best, times(caps_.le, from - to));
  keep_shorter(&best, to < from ? counted(LE, from - to) : counted(RI, to - from));
  keep_shorter(&best, counted(CH, to));
  return best;
}

CursorMoves::Way CursorMoves::across_rows(int from, int to) const {
  if (from == to) return std::string();
  Way best;
  if (to < from && from - to <= FEW) keep_shorter(&best, times(caps_.up, from - to));
  keep_shorter(&best, to < from ? counted(UP, from - to) : counted(DO, to - from));
  return best;
}

std::string CursorMoves::move(int from_row, int from_col, int row, int col, bool rows_relative) const {
  bool known = from_row >= 0 && from_col >= 0;
  if (known && from_row == row && from_col == col) return "";
  Way best;
  if (caps_.cm != nullptr) best = std::string(tgoto(caps_.cm, col, row));
  if (row == 0 && col == 0 && caps_.ho != nullptr) keep_shorter(&best, std::string(caps_.ho));
  // Within one row no vertical bytes are sent, so rows_relative matters only when the row changes.
  if (known && (row == from_row || rows_relative)) {
    Way vertical = across_rows(from_row, row), horizontal = along_row(from_col, col);
    // Both parts must exist; one alone would leave the cursor in the wrong row or column.
    if (vertical && horizontal) keep_shorter(&best, *vertical + *horizontal);
  }
  return best.value_or("");
}
