/*
 * Keeps the table of text listeners packed from entry 0, because report_change calls the first
 * count entries in order without a null test.
 */
#include "text/edits.h"

#include <algorithm>

#include "text/linenum.h"

TextListeners text_listeners{};

const char* repeated_bytes(const TextChange& change, std::string& scratch) {
  // The returned pointer is into scratch, so it holds only until scratch changes or goes.
  scratch.resize(static_cast<std::size_t>(change.added));
  fill_repeated(scratch.data(), change.added, change.bytes, change.pattern);
  return scratch.data();
}

void listen_to_text(TextListener listener) {
  auto& [entries, count] = text_listeners;
  auto end = entries.begin() + count;
  if (std::find(entries.begin(), end, listener) != end || count == static_cast<int>(entries.size())) return;
  entries[static_cast<std::size_t>(count++)] = listener;
}

void stop_listening_to_text(TextListener listener) {
  auto& [entries, count] = text_listeners;
  auto end = entries.begin() + count;
  auto it = std::find(entries.begin(), end, listener);
  if (it == end) return;
  // Removing B from A, B, C shifts C down, keeping the calling order.
  std::copy(it + 1, end, it);
  entries[static_cast<std::size_t>(--count)] = nullptr;
}

void lines_relinked(Buffer* bp) {
  lnum_forget(bp);
  report_change(bp, {.kind = Edit::relinked});
}

void mark_unchanged(Buffer* bp) {
  // Cleared first, so listeners already see the flag off.
  bp->flags &= ~BUF_CHANGED;
  report_change(bp, {.kind = Edit::unchanged});
}
