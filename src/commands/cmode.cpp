// C mode and fences.
#include "commands/cmode.h"

#include "commands/motion.h"
#include "commands/textentry.h"
#include "base/globals.h"
#include "display/display.h"
#include "platform/keyinput.h"
#include "platform/terminal.h"
#include "text/line.h"
#include "text/window.h"

namespace {

constexpr int CR = '\r';  // what a line end reads as

struct FencePair {
  int open, close;
};
constexpr FencePair fences[] = {{'(', ')'}, {'[', ']'}, {'{', '}'}};

// The opening fence of a closing one, 0 for any other character.
int opening_of(int c) {
  for (const FencePair& p : fences)
    if (p.close == c) return p.open;
  return 0;
}

int closing_of(int c) {
  for (const FencePair& p : fences)
    if (p.open == c) return p.close;
  return 0;
}

bool is_blank(int c) { return c == ' ' || c == '\t'; }

int char_at_point() {
  Line* lp = curwp->point_line;
  return curwp->point_offset == lp->length() ? CR : lp->at(curwp->point_offset);
}

bool only_blanks_before_point() {
  for (int i = 0; i < curwp->point_offset; ++i)
    if (!is_blank(curwp->point_line->at(i))) return false;
  return true;
}

struct Point {
  Line* line;
  int offset;
};

Point saved_point() { return {curwp->point_line, curwp->point_offset}; }

void restore(Point p) { point_to(p.line, p.offset); }

// Steps the point one character at a time with `step`, reading the character reached:
// `same` opens one more level, `match` closes one. True when the levels balance, the
// point on the match; false when a step fails at an end of the buffer or once the
// character read on the `limit` line has not balanced them.
bool scan_for_fence(int (*step)(int, int), int same, int match, const Line* limit = nullptr) {
  int depth = 1;
  while (step(FALSE, 1) == TRUE) {
    int c = char_at_point();
    if (c == same)
      ++depth;
    else if (c == match)
      --depth;
    if (depth == 0) return true;
    if (curwp->point_line == limit) return false;
  }
  return false;
}

// Display column of the first character after the leading blanks of the point's line.
int indentation_column() {
  const Line* lp = curwp->point_line;
  return column_of(lp, lp->length(), true);
}

// Makes the blanks before the point reach `target`: deletes them down to it, then tabs
// where a whole tab fits, then spaces.
int indent_to(int target) {
  while (getccol(FALSE) > target)
    if (backdel(FALSE, 1) != TRUE) return FALSE;
  if (tabsize > 0)
    while (target - getccol(FALSE) >= tabsize)
      if (linsert(1, '\t') != TRUE) return FALSE;
  return linsert(target - getccol(FALSE), ' ');
}

}  // namespace

int cinsert() {
  while (curwp->point_offset > 0 && is_blank(curwp->point_line->at(curwp->point_offset - 1)))
    if (backdel(FALSE, 1) != TRUE) break;
  int o = curwp->point_offset;
  bool brace = o > 0 && curwp->point_line->at(o - 1) == '{';
  if (lnewline() == FALSE) return FALSE;
  if (curwp->point_line->length() != 0) return TRUE;  // a split line keeps its own text

  Line* source = curwp->point_line->prev;
  while (source != curbp->header && source->length() == 0) source = source->prev;
  char lead[NSTRING];
  int len = 0;
  while (len < source->length() && len < NSTRING - 1 && is_blank(source->at(len))) {
    lead[len] = static_cast<char>(source->at(len));
    ++len;
  }
  lead[len] = '\0';
  linstr(lead);
  if (brace) tab(FALSE, 1);
  return TRUE;
}

int insbrace(int n, int c) {
  if (!only_blanks_before_point()) return linsert(n, c);
  int open = opening_of(c);
  if (open == 0) return FALSE;
  Point typed_at = saved_point();
  // The scan reads the buffer's first character too, and stops on the opening fence
  // itself, so the brace aligns with the line that really holds it.
  bool found = scan_for_fence(backchar, c, open);
  int target = found ? indentation_column() : 0;
  restore(typed_at);
  if (found && indent_to(target) != TRUE) return FALSE;
  return linsert(n, c);
}

int inspound() {
  if (only_blanks_before_point())
    while (curwp->point_offset > 0)
      if (backdel(FALSE, 1) != TRUE) break;
  return linsert(1, '#');
}

int fmatch(int c) {
  update(FALSE);  // the typed fence first
  Point typed_at = saved_point();
  int open = opening_of(c);
  if (open == 0) open = '[';
  const Line* limit = curwp->top_line->prev;  // only what the window shows is searched
  backchar(FALSE, 1);
  // The next key typed ends the pause, however long $tpause makes it.
  if (curwp->point_line != limit && scan_for_fence(backchar, c, open, limit))
    for (int i = 0; i < term.fence_pause && !typahead(); ++i) update(FALSE);
  restore(typed_at);
  return TRUE;
}

int getfence(int f, int n) {
  int c = char_at_point();
  int want = closing_of(c);
  int (*step)(int, int) = forwchar;
  if (want == 0) {
    want = opening_of(c);
    step = backchar;
  }
  if (want == 0) {
    term.op_beep();
    return FALSE;
  }
  Point start = saved_point();
  if (scan_for_fence(step, c, want)) {
    curwp->update_flags |= WIN_MOVE;
    return TRUE;
  }
  restore(start);
  term.op_beep();
  return FALSE;
}
