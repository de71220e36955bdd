// Line numbers without a walk from the first line: each buffer remembers one numbered
// line and counts from there. The ring primitives report their link changes here so the
// remembered number stays true; anything else that relinks lines calls lnum_forget.
#pragma once
#include "text/line.h"

int line_number_counted(Buffer* bp, Line* lp);
// 1-based; the header (or a line not found) = lines + 1. Inline for the remembered line,
// which every record of a run of changes asks for.
inline int line_number(Buffer* bp, Line* lp) {
  return lp == bp->numbered_line && lp != nullptr ? bp->numbered_at : line_number_counted(bp, lp);
}
Line* line_at(Buffer* bp, int n);       // line n from 1; the header when n is past the last line

void lnum_linked(Buffer* bp, Line* lp);                 // lp has just been linked into bp's ring
void lnum_unlinking(Buffer* bp, Line* lp);              // lp is about to leave bp's ring
void lnum_unlinking_any(Line* lp);                      // the same when the buffer is not known
void lnum_replaced(Buffer* bp, Line* old, Line* fresh); // fresh took old's place
void lnum_forget(Buffer* bp);                           // many lines moved at once
