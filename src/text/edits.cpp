#include "text/edits.h"

#include "text/linenum.h"

TextListener text_listener{};

void report_change(Buffer* bp, const TextChange& change) {
  if (text_listener.changing != nullptr) text_listener.changing(bp, change);
}

void lines_relinked(Buffer* bp) {
  lnum_forget(bp);
  if (text_listener.relinked != nullptr) text_listener.relinked(bp, false);
}
