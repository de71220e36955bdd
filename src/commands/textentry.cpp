// Text entry and layout commands.
#include "commands/textentry.h"

#include <string>

#include "base/globals.h"
#include "base/keycode.h"
#include "base/upcalls.h"
#include "commands/cmode.h"
#include "commands/motion.h"
#include "input/keyread.h"
#include "input/prompt.h"
#include "text/charset.h"
#include "text/edits.h"
#include "text/killring.h"
#include "text/line.h"
#include "text/region.h"
#include "text/undo.h"
#include "text/window.h"

namespace {

bool in_view_mode() { return (curbp->modes & MODE_VIEW) != 0; }

bool is_blank(int c) { return c == ' ' || c == '\t'; }

// n line breaks at the point; the first that fails ends them.
int insert_newlines(int n) {
  while (n-- > 0) {
    int status = lnewline();
    if (status != TRUE) return status;
  }
  return TRUE;
}

// Display column reached by the leading spaces and tabs of lp; a tab that cannot be
// measured ends the run.
int indentation_of(const Line* lp) {
  int col = 0;
  for (int i = 0; i < lp->length(); ++i) {
    int c = lp->at(i);
    if (!is_blank(c) || (c == '\t' && tabsize <= 0)) break;
    col = char_width(c, col);
  }
  return col;
}

// Line count of a region command: the argument, or the lines of the region (which also
// puts the point at the region's start).
int region_line_count(int f, int n) { return f ? n : reglines(); }

// Runs fn on the point's line, then moves a line down (up for a negative count), count
// times. Stops early at an end of the buffer, where the same line would only be redone.
template <typename Fn>
void for_each_region_line(int count, Fn&& fn) {
  int step = count < 0 ? -1 : 1;
  for (long k = count < 0 ? -static_cast<long>(count) : count; k > 0; --k) {
    fn();
    if (forwline(FALSE, step) != TRUE) break;
  }
}

void finish_region_command() {
  curwp->point_offset = 0;
  thisflag &= ~CF_LINEMOVE;
  lchange(WIN_EDIT);
}

// Brings every position on lp back inside it after the line was shortened in place.
void clamp_positions(Line* lp) {
  for_each_window([&](Window* wp) {
    if (wp->point_line == lp && wp->point_offset > lp->length()) wp->point_offset = lp->length();
    for (int i = 0; i < MARK_COUNT; ++i)
      if (wp->mark_line[i] == lp && wp->mark_offset[i] > lp->length()) wp->mark_offset[i] = lp->length();
  });
}

// Replaces the tab at the point with spaces up to the tab stop after column col; the
// point ends up after them.
int tab_to_spaces(int col) {
  int status = ldelete(1, FALSE);
  if (status != TRUE) return status;
  return linsert(tabsize - col % tabsize, ' ');
}

void detab_line() {
  while (curwp->point_offset < curwp->point_line->length()) {
    if (curwp->point_line->at(curwp->point_offset) == '\t') {
      if (tab_to_spaces(curwp->point_offset) != TRUE) return;
      continue;  // the point is past the spaces already
    }
    ++curwp->point_offset;
  }
}

void entab_line() {
  int col = 0;
  int blanks = -1;  // column where the current run of blanks began
  while (curwp->point_offset < curwp->point_line->length()) {
    if (blanks >= 0 && col >= blanks - blanks % tabsize + tabsize) {
      int run = col - blanks;
      if (run >= 2) {
        backchar(FALSE, run);
        if (ldelete(run, FALSE) != TRUE || linsert(1, '\t') != TRUE) return;
      }
      blanks = -1;
    }
    int c = curwp->point_line->at(curwp->point_offset);
    if (c == '\t') {
      int spaces = tabsize - col % tabsize;
      if (tab_to_spaces(col) != TRUE) return;
      curwp->point_offset -= spaces;
      c = ' ';
    }
    if (c == ' ') {
      if (blanks == -1) blanks = col;
    } else {
      blanks = -1;
    }
    ++curwp->point_offset;
    ++col;
  }
}

void trim_line() {
  Line* lp = curwp->point_line;
  int used = lp->length();
  while (used > curwp->point_offset && is_blank(lp->at(used - 1))) --used;
  if (used == lp->length()) return;
  report_change(curbp, {.kind = Edit::deleting, .lp = lp, .offset = used, .removed = lp->length() - used});
  lp->used = used;
  clamp_positions(lp);
}

int insert_repeated(int f, int n, const char* prompt, int (*put)(const char*)) {
  char text[NSTRING];
  int status = nextarg(prompt, text, NSTRING, sterm);
  if (status != TRUE) return status;
  long count = !f ? 1 : n < 0 ? -static_cast<long>(n) : n;
  status = TRUE;
  while (count-- > 0) {
    status = put(text);
    if (status == FALSE) break;
  }
  return status;
}

}  // namespace

int newline(int f, int n) {
  if (in_view_mode()) return rdonly();
  if (n < 0) return FALSE;
  if (n == 1 && (curbp->modes & MODE_CMODE) && curwp->point_line != curbp->header) return cinsert();
  if ((curwp->buffer->modes & MODE_WRAP) && fillcol > 0 && getccol(FALSE) > fillcol &&
      !(curwp->buffer->modes & MODE_VIEW))
    upcalls.run_hook(HOOK_WRAP);
  return insert_newlines(n);
}

int indent(int f, int n) {
  if (in_view_mode()) return rdonly();
  if (n < 0) return FALSE;
  while (n-- > 0) {
    int col = indentation_of(curwp->point_line);
    if (lnewline() != TRUE) return FALSE;
    // Always hard tabs and spaces; a tab size that measures nothing gives spaces only.
    int tabs = tabsize > 0 ? col / tabsize : 0;
    int spaces = tabsize > 0 ? col % tabsize : col;
    if (tabs > 0 && linsert(tabs, '\t') != TRUE) return FALSE;
    if (spaces > 0 && linsert(spaces, ' ') != TRUE) return FALSE;
  }
  return TRUE;
}

int openline(int f, int n) {
  if (in_view_mode()) return rdonly();
  if (n < 0) return FALSE;
  if (n == 0) return TRUE;
  int status = insert_newlines(n);
  if (status != TRUE) return status;
  return backchar(f, n);
}

int insspace(int f, int n) {
  int status = linsert(n, ' ');
  if (status != TRUE) return status;
  return backchar(f, n);
}

int quote(int f, int n) {
  if (in_view_mode()) return rdonly();
  int c = get_key();
  char bytes[MAX_SEQUENCE];
  int len = (c & (KEY_MOUSE | KEY_FUNC)) != 0 ? 0 : read_character(ectoc(c), bytes);  // the whole character
  if (n < 0) return FALSE;
  if (n == 0) return TRUE;
  if (c & (KEY_MOUSE | KEY_FUNC)) {
    char name[NKEYTEXT];
    cmdstr(c, name);
    while (n-- > 0) {
      int status = linstr(name);
      if (status != TRUE) return status;
    }
    return TRUE;
  }
  return linsert_char(n, bytes, len);
}

int tab(int f, int n) {
  if (n < 0) return FALSE;
  if (n == 0 || n > 1) {
    stabsize = n;
    return TRUE;
  }
  if (stabsize == 0) return linsert(1, '\t');
  return linsert(stabsize - getccol(FALSE) % stabsize, ' ');
}

// Swaps the character before the point with the one at it; at the end of a line, the
// two before it.
int twiddle(int f, int n) {
  if (in_view_mode()) return rdonly();
  Line* lp = curwp->point_line;
  const char* text = lp->text();
  int len = lp->length();
  int o = curwp->point_offset;
  int mid = o == len ? prev_char(text, len, o) : o;
  int end = o == len ? o : next_char(text, len, o);
  int first = prev_char(text, len, mid);
  if (mid == 0 || first == mid || end == mid) return FALSE;
  std::string swapped = std::string(text + mid, end - mid) + std::string(text + first, mid - first);
  // Each record sits at the position it restores.
  for (int i = first; i < end; ++i) {
    curwp->point_offset = i;
    undo_insert(UNDO_REPC, 1, lp->at(i));
    report_change(curbp, {.kind = Edit::overwriting, .lp = lp, .offset = i, .removed = 1, .added = 1,
                          .bytes = swapped.data() + (i - first), .pattern = 1});
    lp->put(i, static_cast<unsigned char>(swapped[i - first]));
  }
  curwp->point_offset = o == end ? o : first + (end - mid);  // between the two, as it was
  lchange(WIN_EDIT);
  return TRUE;
}

int killtext(int f, int n) {
  if (in_view_mode()) return rdonly();
  begin_kill();
  undo_insert(UNDO_CPOS, 0, 0);
  Line* lp = curwp->point_line;
  long chunk;
  if (!f) {
    chunk = lp->length() - curwp->point_offset;
    if (chunk == 0) chunk = 1;
  } else if (n == 0) {
    chunk = -static_cast<long>(curwp->point_offset);
  } else if (n > 0) {
    if (lp == curbp->header) return FALSE;
    chunk = lp->length() - curwp->point_offset + 1;
    for (Line* next = lp->next; --n > 0; next = next->next) {
      if (next == curbp->header) return FALSE;
      chunk += next->length() + 1;
    }
  } else {
    chunk = -static_cast<long>(curwp->point_offset);
    for (Line* prev = lp->prev; n++ < 0; prev = prev->prev) {
      if (prev == curbp->header) return FALSE;
      chunk -= prev->length() + 1;
    }
  }
  return ldelete(chunk, TRUE);
}

// Replaces the text of the point line: the old text goes to the kill ring with its line
// end, the new text and a line end take its place, and the point returns to that line.
int putctext(const char* s) {
  curwp->point_offset = 0;
  int status = killtext(TRUE, 1);
  if (status != TRUE) return status;
  if ((status = linstr(s)) != TRUE) return status;
  status = lnewline();
  backline(TRUE, 1);
  return status;
}

int forwdel(int f, int n) {
  if (in_view_mode()) return rdonly();
  if (n < 0) return backdel(f, opposite(n));
  if (f) begin_kill();
  return ldelete(char_bytes_forward(curwp->point_line, curwp->point_offset, n), f);
}

int backdel(int f, int n) {
  if (in_view_mode()) return rdonly();
  if (n < 0) return forwdel(f, opposite(n));
  if (f) begin_kill();
  undo_insert(UNDO_CPOS, 0, 0);
  int status = backchar(f, n);
  if (status != TRUE) return status;
  return ldelete(char_bytes_forward(curwp->point_line, curwp->point_offset, n), f);
}

int deblank(int f, int n) {
  if (in_view_mode()) return rdonly();
  Line* top = curwp->point_line;
  if (top->length() == 0)
    while (top->prev != curbp->header && top->prev->length() == 0) top = top->prev;
  if (top == curbp->header) return TRUE;  // nothing lies below the end of the buffer
  long count = 0;
  for (Line* lp = top->next; lp != curbp->header && lp->length() == 0; lp = lp->next) ++count;
  if (count == 0) return TRUE;
  curwp->point_line = top->next;
  curwp->point_offset = 0;
  curwp->update_flags |= WIN_MOVE;
  return ldelete(count, FALSE);
}

int detab(int f, int n) {
  if (in_view_mode()) return rdonly();
  if (tabsize <= 0) return FALSE;
  for_each_region_line(region_line_count(f, n), [] {
    curwp->point_offset = 0;
    detab_line();
  });
  finish_region_command();
  return TRUE;
}

int entab(int f, int n) {
  if (in_view_mode()) return rdonly();
  if (tabsize <= 0) return FALSE;
  for_each_region_line(region_line_count(f, n), [] {
    curwp->point_offset = 0;
    entab_line();
  });
  finish_region_command();
  return TRUE;
}

int trim(int f, int n) {
  if (in_view_mode()) return rdonly();
  for_each_region_line(region_line_count(f, n), trim_line);
  lchange(WIN_EDIT);
  thisflag &= ~CF_LINEMOVE;
  return TRUE;
}

int istring(int f, int n) { return insert_repeated(f, n, "String to insert: ", linstr); }

int ovstring(int f, int n) { return insert_repeated(f, n, "String to overwrite: ", lover); }
