#include "text/linenum.h"

#include "base/globals.h"

namespace {

// The header is never remembered: lines appended at the end would change its number
// without passing through here.
void remember(Buffer* bp, Line* lp, int n) {
  if (lp == bp->header) {
    lp = lp->prev;
    --n;
  }
  if (lp == bp->header) {
    lnum_forget(bp);
    return;
  }
  bp->numbered_line = lp;
  bp->numbered_at = n;
}

// The number of target, or of the header when target is not in the ring (found false).
int count_from_first(Buffer* bp, Line* target, bool& found) {
  int n = 1;
  Line* lp = bp->first();
  for (; lp != bp->header && lp != target; lp = lp->next) ++n;
  found = lp == target;
  return n;
}

// Outward from the remembered line in both directions at once, so a target near it is
// found in as many steps as it is away.
int count_from_remembered(Buffer* bp, Line* target, bool& found) {
  Line* fwd = bp->numbered_line;
  Line* back = fwd;
  int fnum = bp->numbered_at;
  int bnum = fnum;
  found = true;
  if (target == fwd) return fnum;
  while (fwd != bp->header || back->prev != bp->header) {
    if (fwd != bp->header) {
      fwd = fwd->next;
      ++fnum;
      if (fwd == target) return fnum;
    }
    if (back->prev != bp->header) {
      back = back->prev;
      --bnum;
      if (back == target) return bnum;
    }
  }
  found = false;
  return fnum;  // the header's number
}

}  // namespace

int line_number_counted(Buffer* bp, Line* lp) {
  bool found;
  int n = bp->numbered_line != nullptr ? count_from_remembered(bp, lp, found) : count_from_first(bp, lp, found);
  // A line of another ring is numbered like the header and must not be remembered.
  remember(bp, found ? lp : bp->header, n);
  return n;
}

Line* line_at(Buffer* bp, int n) {
  Line* lp = bp->first();
  int at = 1;
  // From the remembered line unless the first line is nearer.
  if (bp->numbered_line != nullptr && (n >= bp->numbered_at || n - 1 > bp->numbered_at - n)) {
    lp = bp->numbered_line;
    at = bp->numbered_at;
  }
  for (; at > n && lp->prev != bp->header; --at) lp = lp->prev;
  for (; at < n && lp != bp->header; ++at) lp = lp->next;
  remember(bp, lp, at);
  return lp;
}

void lnum_linked(Buffer* bp, Line* lp) {
  if (bp->numbered_line == nullptr || lp->prev == bp->numbered_line) return;
  if (lp->next == bp->numbered_line)
    ++bp->numbered_at;
  else
    lnum_forget(bp);  // the new line's side of the remembered one is not known
}

void lnum_unlinking(Buffer* bp, Line* lp) {
  Line* known = bp->numbered_line;
  if (known == nullptr || lp->prev == known) return;
  if (lp != known) {
    if (lp->next == known)
      --bp->numbered_at;
    else
      lnum_forget(bp);  // the line's side of the remembered one is not known
    return;
  }
  if (lp->next != bp->header)
    bp->numbered_line = lp->next;  // the next line takes its number
  else if (lp->prev != bp->header)
    remember(bp, lp->prev, bp->numbered_at - 1);
  else
    lnum_forget(bp);
}

void lnum_unlinking_any(Line* lp) {
  // A neighbour of the remembered line is in that buffer's ring; in any other buffer the
  // line may be anywhere.
  for (Buffer* bp = bheadp; bp != nullptr; bp = bp->next) lnum_unlinking(bp, lp);
}

void lnum_replaced(Buffer* bp, Line* old, Line* fresh) {
  if (bp->numbered_line == old) bp->numbered_line = fresh;
}

void lnum_forget(Buffer* bp) {
  bp->numbered_line = nullptr;
  bp->numbered_at = 0;
}
