/*
 * Turns the span between point and mark 0, whichever comes first, into a start and a size.
 * Counting and copying then walk down from that start until the size is used up or the header line
 * is reached. regtostr takes a region already found; reglines and getreg find their own.
 */
#include "text/region.h"

#include "base/bounded.h"
#include "base/globals.h"
#include "display/message.h"

int getregion(Region* rp) {
  Line* mark = curwp->mark_line[0];
  if (mark == nullptr) {
    mlwrite("No mark set in this window");
    return FALSE;
  }
  Line* dot = curwp->point_line;
  int32_t dot_offset = curwp->point_offset;
  int32_t mark_offset = curwp->mark_offset[0];
  if (mark == dot) {
    rp->line = dot;
    rp->offset = dot_offset < mark_offset ? dot_offset : mark_offset;
    rp->size = dot_offset < mark_offset ? mark_offset - dot_offset : dot_offset - mark_offset;
    return TRUE;
  }
  // Outward in both directions at once, so a near mark is found quickly in a long buffer.
  Line* flp = dot;
  Line* blp = dot;
  // Dot's line from the point on, plus its line end: with 5 characters and the point at 3, fsize
  // is 3, so a mark at offset 2 of the next line gives size 5.
  long fsize = static_cast<long>(dot->length()) - dot_offset + 1;
  long bsize = dot_offset;
  while (flp != curbp->header || blp->prev != curbp->header) {
    if (flp != curbp->header) {
      flp = flp->next;
      if (flp == mark) {
        rp->line = dot;
        rp->offset = dot_offset;
        rp->size = fsize + mark_offset;
        return TRUE;
      }
      fsize += flp->length() + 1;
    }
    if (blp->prev != curbp->header) {
      blp = blp->prev;
      bsize += blp->length() + 1;
      if (blp == mark) {
        rp->line = blp;
        rp->offset = mark_offset;
        rp->size = bsize - mark_offset;
        return TRUE;
      }
    }
  }
  mlwrite("Bug: lost mark");
  return FALSE;
}

int reglines() {
  Region region;
  if (getregion(&region) != TRUE) return 0;
  Line* lp = region.line;
  // Counting from the start of the first line lets whole line lengths be subtracted; a region
  // ending at offset 0 leaves that last line uncounted.
  long total = region.size + region.offset;
  int count = 0;
  while (total > 0 && lp != curbp->header) {
    total -= lp->length() + 1;
    ++count;
    lp = lp->next;
  }
  curwp->point_line = region.line;
  curwp->point_offset = region.offset;
  curwp->update_flags |= WIN_MOVE;
  return count;
}

char* regtostr(char* dest, const Region* rp) {
  Line* lp = rp->line;
  int32_t o = rp->offset;
  char* out = dest;
  for (long left = rp->size; left > 0 && lp != curbp->header; --left) {
    // Tested before reading, so an empty line yields just its CR.
    if (o == lp->length()) {
      *out++ = '\r';
      lp = lp->next;
      o = 0;
    } else {
      *out++ = static_cast<char>(lp->at(o++));
    }
  }
  *out = '\0';
  return dest;
}

char* getreg(char* dest) {
  Region region;
  if (getregion(&region) != TRUE) return bytecopy(dest, "ERROR", NSTRING - 1);
  // regtostr has no bound of its own, so the size is cut beforehand, leaving a byte for the NUL.
  if (region.size > NSTRING - 1) region.size = NSTRING - 1;
  return regtostr(dest, &region);
}
