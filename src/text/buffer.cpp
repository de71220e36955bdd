/*
 * Keeps the list of buffers that starts at bheadp, sorted by name, and finds, creates, empties and
 * chooses buffers in it. The lines of a buffer form a ring through a header line, so a walk ends
 * on the header and an empty buffer is a header linked to itself. The buffer listing is built with
 * the same parts: its own buffer is found or made, emptied, then filled with one line for each
 * buffer.
 */
#include "text/buffer.h"

#include <cstring>
#include <string>

#include "base/bounded.h"
#include "base/globals.h"
#include "display/message.h"
#include "text/charset.h"
#include "text/edits.h"
#include "text/linenum.h"
#include "text/memory.h"
#include "text/undo.h"

namespace {

// The struct is zeroed first, so every field not set below starts as 0, null or false; setting a
// field before the memset would lose it.
void init_buffer(Buffer* bp, Line* header, const char* name, int bflag) {
  std::memset(bp, 0, sizeof *bp);
  header->next = header->prev = header;
  header->size = header->used = 0;
  bp->header = header;
  bp->dot_line = header;
  bp->active = true;
  bp->flags = static_cast<uint8_t>(bflag);
  bp->modes = gmode;
  copy_field(bp->name, name);
  bp->line_end[0] = '\n';
  bp->final_line_end = true;
  bp->param_count = -1;
  bp->last_access = access_time;
}

// Keeps the list in strcmp order. The head is a separate case because bheadp itself must change.
void link_in_name_order(Buffer* bp) {
  if (bheadp == nullptr || std::strcmp(bheadp->name, bp->name) > 0) {
    bp->next = bheadp;
    bheadp = bp;
    return;
  }
  Buffer* after = bheadp;
  while (after->next != nullptr && std::strcmp(after->next->name, bp->name) <= 0) after = after->next;
  bp->next = after->next;
  after->next = bp;
}

// Needs a chain that ends in null: given a closed ring, it would come back to lines already
// released.
void free_chain(Line* lp) {
  while (lp != nullptr) {
    Line* next = lp->next;
    release(lp);
    lp = next;
  }
}

}  // namespace

Buffer* bfind(const char* name, int cflag, int bflag) {
  char key[NBUFN];
  // The name goes through copy_field just as a stored name does, so the search compares like with
  // like.
  copy_field(key, name);
  for (Buffer* bp = bheadp; bp != nullptr; bp = bp->next)
    if (std::strcmp(bp->name, key) == 0) return bp;
  if (!cflag) return nullptr;

  auto* bp = static_cast<Buffer*>(room(sizeof(Buffer)));
  auto* header = static_cast<Line*>(room(sizeof(Line)));
  // Either allocation may have failed alone, so both are given back; nothing has been linked into
  // the list yet.
  if (bp == nullptr || header == nullptr) {
    release(bp);
    release(header);
    return nullptr;
  }
  init_buffer(bp, header, key, bflag);
  link_in_name_order(bp);
  return bp;
}

int bempty(Buffer* bp) {
  // The changes of a visible buffer go only once the user has agreed (bclear asks).
  if (!(bp->flags & BUF_INVISIBLE) && (bp->flags & BUF_CHANGED)) return FALSE;
  // From here on the old text is lost: an invisible buffer gets this far even with changes.
  mark_unchanged(bp);

  // Every position in the buffer ends on the header, as if each line had been freed in
  // turn; only the windows that show the buffer can hold one.
  Line* header = bp->header;
  for_each_window([&](Window* wp) {
    if (wp->buffer != bp) return;
    wp->top_line = wp->point_line = header;
    wp->point_offset = 0;
    for (int i = 0; i < MARK_COUNT; ++i)
      if (wp->mark_line[i] != nullptr) {
        wp->mark_line[i] = header;
        wp->mark_offset[i] = 0;
      }
  });
  if (header->next != header) {
    // Opens the ring at its last line so that free_chain stops there and does not reach the
    // header, which stays in use.
    header->prev->next = nullptr;
    free_chain(header->next);
    header->next = header->prev = header;
  }
  lnum_forget(bp);
  // Reported once the ring is empty and the windows have left the old lines, so a listener that
  // looks at the buffer finds no freed line in it.
  report_change(bp, {.kind = Edit::cleared});

  // The lines cut off by narrowing belong to the old text too: widening must not bring
  // them back into the new one.
  free_chain(bp->narrow_top);
  free_chain(bp->narrow_bottom);
  bp->narrow_top = bp->narrow_bottom = nullptr;
  bp->flags &= ~BUF_NARROWED;

  bp->dot_line = header;
  bp->dot_offset = 0;
  // The buffer's own marks are unset, unlike the marks of the windows above, which stay set and
  // move to the header.
  for (int i = 0; i < MARK_COUNT; ++i) {
    bp->mark_line[i] = nullptr;
    bp->mark_offset[i] = 0;
  }
  bp->first_column = 0;
  undo_zot(bp);
  return TRUE;
}

int anycb() {
  for (Buffer* bp = bheadp; bp != nullptr; bp = bp->next)
    if (!(bp->flags & BUF_INVISIBLE) && (bp->flags & BUF_CHANGED)) return TRUE;
  return FALSE;
}

// Buffers with a last_access of 0 or less are passed over; null when no others exist. Of equal
// times the first in the list wins.
Buffer* getoldb() {
  Buffer* oldest = nullptr;
  for (Buffer* bp = bheadp; bp != nullptr; bp = bp->next)
    if (bp->last_access > 0 && (oldest == nullptr || bp->last_access < oldest->last_access)) oldest = bp;
  return oldest;
}

Buffer* getdefb() {
  if (curbp == nullptr) return nullptr;
  // Goes round the list once, from the end back to bheadp. Coming back to curbp means that no
  // other visible buffer exists, and this ends the loop, so curbp must be in the list.
  for (Buffer* bp = curbp->next;; bp = bp->next) {
    if (bp == nullptr) bp = bheadp;
    if (bp == curbp) return nullptr;
    if (!(bp->flags & BUF_INVISIBLE)) return bp;
  }
}

// Each pass writes the value in decimal and, if it is too wide, tries again with a thousandth of
// it and the next letter. For 1234567 in width 5, "1234567" is too long, then "1234K" fits. For
// 12345 in width 2, "12K" is still too long and 12 / 1000 is 0, so the field becomes "**".
char* flong_asc(char* dest, int width, long num) {
  if (width < 0) width = 0;
  // The decimal text; a number too wide for the field is shown in thousands, millions
  // and so on, rounded down, and a field too narrow even for that is filled with "*"
  // (never a misleading "0M").
  static const char scale[] = " KMGTPE";
  char text[24];
  long long value = num;
  for (int step = 0;; ++step) {
    // The subtraction is done unsigned because the most negative value has no positive counterpart
    // in its own type.
    unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    int len = 0;
    char rev[24];
    // The digits come out lowest first and are turned round below; do-while gives 0 its one digit.
    do {
      rev[len++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) rev[len++] = '-';
    int n = 0;
    while (len > 0) text[n++] = rev[--len];
    if (step > 0) text[n++] = scale[step];
    text[n] = '\0';
    if (n <= width) break;
    if (scale[step + 1] == '\0' || value / 1000 == 0) {
      for (n = 0; n < width; ++n) text[n] = '*';
      text[n] = '\0';
      break;
    }
    value /= 1000;
  }
  int n = static_cast<int>(std::strlen(text));
  // Never negative: the loop above ends only with a text that fits or with exactly width stars.
  int pad = width - n;
  for (int i = 0; i < pad; ++i) dest[i] = ' ';
  std::memcpy(dest + pad, text, static_cast<std::size_t>(n) + 1);
  return dest;
}

namespace {

void append_number(std::string& line, int width, long num) {
  // Room for widths up to 31 and the NUL.
  char field[32];
  line += flong_asc(field, width, num);
}

// The 11 mode letters of a mode word, "." where a mode is off.
void append_modes(std::string& line, int modes) {
  for (int i = 0; i < NUM_MODES; ++i) line += (modes & (1 << i)) ? modecode[i] : '.';
}

// Each line counts one byte more than its text, for its line end. The walk covers the ring only,
// not the lines that narrowing holds on chains of their own.
long buffer_size(const Buffer* bp) {
  long size = 0;
  for (const Line* lp = bp->first(); lp != bp->header; lp = lp->next) size += lp->used + 1L;
  return size;
}

// The columns must agree with the headings in makelist: 4 flags, a space, 11 modes, a space, 7 for
// the size and a space put the name at column 25. The space after the name keeps it apart from the
// file name even when it runs past column 41.
std::string list_line(const Buffer* bp) {
  std::string line;
  line += bp->active ? '@' : ' ';
  line += (bp->flags & BUF_CHANGED) ? '*' : ' ';
  line += (bp->flags & BUF_TRUNCATED) ? '#' : ' ';
  line += (bp->flags & BUF_NARROWED) ? '<' : ' ';
  line += ' ';
  append_modes(line, bp->modes);
  line += ' ';
  append_number(line, 7, buffer_size(bp));
  line += ' ';
  line += bp->name;
  line += ' ';
  if (bp->file_name[0] != '\0') {
    pad_to_column(line, 41);
    line += bp->file_name;
  }
  if (dispundo) {
    pad_to_column(line, 50);
    append_number(line, 5, bp->last_access);
    append_number(line, 7, bp->undo_count);
  }
  return line;
}

}  // namespace

int fresh_list(Buffer** list, const char* name) {
  if (*list == nullptr) *list = bfind(name, TRUE, BUF_INVISIBLE);
  if (*list == nullptr) return FALSE;
  (*list)->flags &= ~BUF_CHANGED;
  // With the changed flag just cleared, bempty cannot refuse, even if the buffer is no longer
  // invisible.
  int status = bempty(*list);
  if (status != TRUE) return status;
  (*list)->file_name[0] = '\0';
  return TRUE;
}

int makelist(int iflag) {
  int status = fresh_list(&blistp, "[Buffers]");
  if (status != TRUE) return status;

  // Five spaces stand for the four flags and the gap, which puts the global modes under the modes
  // column.
  std::string global = "     ";
  append_modes(global, gmode);
  global += "         Global Modes";
  if (addline(blistp, "ACTN   Modes        Size Buffer          File") != TRUE ||
      addline(blistp, "---- ----------- ------- --------------- ----") != TRUE ||
      addline(blistp, global.c_str()) != TRUE)
    return FALSE;
  // With iflag the walk meets the listing's own buffer too, whose size is then that of the lines
  // added so far.
  for (Buffer* bp = bheadp; bp != nullptr; bp = bp->next) {
    if ((bp->flags & BUF_INVISIBLE) && !iflag) continue;
    std::string line = list_line(bp);
    if (addline(blistp, line.data(), static_cast<int>(line.size())) != TRUE) return FALSE;
  }
  return TRUE;
}
