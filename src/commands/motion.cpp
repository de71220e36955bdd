// Motion and marks, and the column rules shared with the display.
#include "commands/motion.h"

#include <climits>

#include "base/chartab.h"
#include "base/globals.h"
#include "display/message.h"
#include "input/prompt.h"
#include "text/charset.h"
#include "text/linenum.h"

int opposite(int n) { return n == INT_MIN ? INT_MAX : -n; }

void point_to(Line* lp, int offset) {
  curwp->point_line = lp;
  curwp->point_offset = offset;
  curwp->update_flags |= WIN_MOVE;
}

namespace {


// c is one of the characters of a NUL-terminated set (NUL itself never is).
bool in_set(const char* set, int c) {
  for (; *set != '\0'; ++set)
    if (static_cast<unsigned char>(*set) == c) return true;
  return false;
}

bool line_begins_with_one_of(const Line* lp, const char* set) {
  return lp->length() > 0 && in_set(set, lp->at(0));
}

// The lines a page moves without an argument: the window less the overlap.
int page_lines() {
  int n = curwp->text_rows - overlap;
  if (!modeflag) ++n;
  return n <= 0 ? 1 : n;
}

// Mark number of a mark command: 0 without an argument, else the argument modulo 16.
// A negative number selects no mark: it is refused.
bool mark_number(int f, int n, int& m) {
  if (!f) {
    m = 0;
    return true;
  }
  if (n < 0) {
    mlwrite("No mark %d in this window", n);
    return false;
  }
  m = n % MARK_COUNT;
  return true;
}

}  // namespace

int char_width(int c, int col) {
  char b = static_cast<char>(c);
  return column_after(char_shape(&b, 1, 0, disphigh), col, tabsize);
}

int getccol(int bflg) { return column_of(curwp->point_line, curwp->point_offset, bflg != FALSE); }

int findcol(Line* lp, int pos) { return column_of(lp, pos, false); }

// The goal walk leaves out the high-bit widening.
int getgoal(Line* lp) { return offset_of_column(lp->text(), lp->length(), curgoal, tabsize, false); }

int setccol(int pos) {
  Line* lp = curwp->point_line;
  int col = 0;
  int i = 0;
  while (col < pos && i < lp->length()) {
    CharShape shape = char_shape(lp->text(), lp->length(), i, disphigh);
    col = column_after(shape, col, tabsize);
    i += shape.len;
  }
  curwp->point_offset = i;
  return col >= pos ? TRUE : FALSE;
}

int getlinenum(Buffer* bp, Line* sline) { return line_number(bp, sline); }

int inword() { return inword_at(curwp->point_line, curwp->point_offset); }

int inword_at(const Line* lp, int o) {
  if (o >= lp->length()) return FALSE;
  if (utf8_text() && lp->at(o) >= 0x80) {
    Decoded d = utf8_decode(lp->text() + o, lp->length() - o);
    return d.code != NOT_VALID ? isinword(d.code) : FALSE;  // a stray byte is in no word
  }
  return isinword(lp->at(o));
}

int isinword(int c) {
  // Under UTF-8 a character beyond ASCII is in a word when it is a letter or a digit of
  // any script; the word list holds bytes.
  if (utf8_text() && c >= 0x80) return utf8_letter_or_digit(c) ? TRUE : FALSE;
  c &= 0xFF;
  if (wlflag) return wordlist[c] != 0 ? TRUE : FALSE;
  return (is_letter(c) || (c >= '0' && c <= '9') || c == '_') ? TRUE : FALSE;
}

int gotobol(int f, int n) {
  curwp->point_offset = 0;
  return TRUE;
}

int gotoeol(int f, int n) {
  curwp->point_offset = curwp->point_line->length();
  return TRUE;
}

int forwchar(int f, int n) {
  if (n < 0) return backchar(f, opposite(n));
  while (n-- > 0) {
    if (curwp->point_offset == curwp->point_line->length()) {
      if (curwp->point_line == curbp->header) return FALSE;
      point_to(curwp->point_line->next, 0);
    } else {
      Line* lp = curwp->point_line;
      curwp->point_offset = next_char(lp->text(), lp->length(), curwp->point_offset);
    }
  }
  return TRUE;
}

int backchar(int f, int n) {
  if (n < 0) return forwchar(f, opposite(n));
  while (n-- > 0) {
    if (curwp->point_offset == 0) {
      Line* prev = curwp->point_line->prev;
      if (prev == curbp->header) return FALSE;
      point_to(prev, prev->length());
    } else {
      Line* lp = curwp->point_line;
      curwp->point_offset = prev_char(lp->text(), lp->length(), curwp->point_offset);
    }
  }
  return TRUE;
}

int gotobob(int f, int n) {
  point_to(curbp->first(), 0);
  return TRUE;
}

int gotoeob(int f, int n) {
  point_to(curbp->header, 0);
  return TRUE;
}

int forwline(int f, int n) {
  if (n < 0) return backline(f, opposite(n));
  Line* lp = curwp->point_line;
  if (lp == curbp->header) return FALSE;
  if (!(lastflag & CF_LINEMOVE)) curgoal = getccol(FALSE);
  thisflag |= CF_LINEMOVE;
  while (n-- > 0 && lp != curbp->header) lp = lp->next;
  point_to(lp, getgoal(lp));
  return TRUE;
}

int backline(int f, int n) {
  if (n < 0) return forwline(f, opposite(n));
  Line* lp = curwp->point_line;
  if (lp->prev == curbp->header) return FALSE;
  if (!(lastflag & CF_LINEMOVE)) curgoal = getccol(FALSE);
  thisflag |= CF_LINEMOVE;
  while (n-- > 0 && lp->prev != curbp->header) lp = lp->prev;
  point_to(lp, getgoal(lp));
  return TRUE;
}

int gotoline(int f, int n) {
  if (!f) {
    int status = mlreply_number("Line to GOTO: ", &n);
    if (status != TRUE) return status;
  }
  if (n <= 0) {
    mlwrite("[Line numbers start at 1]");
    return FALSE;
  }
  point_to(curbp->first(), 0);
  return forwline(f, n - 1);
}

int forwpage(int f, int n) {
  if (!f)
    n = page_lines();
  else if (n < 0)
    return backpage(f, opposite(n));
  Line* lp = curwp->top_line;
  while (n-- > 0 && lp != curbp->header) lp = lp->next;
  curwp->top_line = lp;
  curwp->point_line = lp;
  curwp->point_offset = 0;
  curwp->update_flags |= WIN_HARD;
  return TRUE;
}

int backpage(int f, int n) {
  if (!f)
    n = page_lines();
  else if (n < 0)
    return forwpage(f, opposite(n));
  Line* lp = curwp->top_line;
  while (n-- > 0 && lp->prev != curbp->header) lp = lp->prev;
  curwp->top_line = lp;
  curwp->point_line = lp;
  curwp->point_offset = 0;
  curwp->update_flags |= WIN_HARD;
  return TRUE;
}

namespace {

// Steps with `step` (at least once) until the point is in a word or the step fails;
// false when it failed at an end of the buffer.
bool step_into_word(int (*step)(int, int)) {
  for (;;) {
    if (step(FALSE, 1) != TRUE) return false;
    if (inword()) return true;
  }
}

// One backward paragraph step; the point ends on the paragraph's first word character.
void paragraph_back() {
  step_into_word(backchar);
  curwp->point_offset = 0;
  for (Line* lp = curwp->point_line; lp->prev != curbp->header; lp = lp->prev) {
    if (lp->length() == 0 || line_begins_with_one_of(lp, paralead)) break;
    if (lp->prev->length() > 0 && line_begins_with_one_of(lp->prev, fmtlead)) break;
    curwp->point_line = lp->prev;
  }
  while (!inword())
    if (forwchar(FALSE, 1) != TRUE) break;
}

// One forward paragraph step; the point ends at the end of the paragraph's last line.
void paragraph_forward() {
  bool at_end = !step_into_word(forwchar);
  curwp->point_offset = 0;
  if (!at_end) curwp->point_line = curwp->point_line->next;  // the first line is never tested
  for (Line* lp = curwp->point_line; lp != curbp->header; lp = lp->next) {
    if (lp->length() == 0 || line_begins_with_one_of(lp, paralead) || line_begins_with_one_of(lp, fmtlead))
      break;
    curwp->point_line = lp->next;
  }
  step_into_word(backchar);
  curwp->point_offset = curwp->point_line->length();
}

// Repeats a paragraph step; once a step leaves the point in place, every further one would.
int repeat_paragraph(void (*step)(), int n) {
  while (n-- > 0) {
    Line* lp = curwp->point_line;
    int offset = curwp->point_offset;
    step();
    if (curwp->point_line == lp && curwp->point_offset == offset) break;
  }
  curwp->update_flags |= WIN_MOVE;
  return TRUE;
}

}  // namespace

int gotobop(int f, int n) {
  if (n < 0) return gotoeop(f, opposite(n));
  return repeat_paragraph(paragraph_back, n);
}

int gotoeop(int f, int n) {
  if (n < 0) return gotobop(f, opposite(n));
  return repeat_paragraph(paragraph_forward, n);
}

int setmark(int f, int n) {
  int m;
  if (!mark_number(f, n, m)) return FALSE;
  curwp->mark_line[m] = curwp->point_line;
  curwp->mark_offset[m] = curwp->point_offset;
  mlwrite("[Mark %d set]", m);
  return TRUE;
}

int remmark(int f, int n) {
  int m;
  if (!mark_number(f, n, m)) return FALSE;
  curwp->mark_line[m] = nullptr;
  curwp->mark_offset[m] = 0;
  mlwrite("[Mark %d removed]", m);
  return TRUE;
}

namespace {

// An unset mark is reported and refused.
bool mark_is_set(int m) {
  if (curwp->mark_line[m] != nullptr) return true;
  mlwrite("No mark %d in this window", m);
  return false;
}

}  // namespace

int swapmark(int f, int n) {
  int m;
  if (!mark_number(f, n, m) || !mark_is_set(m)) return FALSE;
  Line* lp = curwp->point_line;
  int offset = curwp->point_offset;
  point_to(curwp->mark_line[m], curwp->mark_offset[m]);
  curwp->mark_line[m] = lp;
  curwp->mark_offset[m] = offset;
  return TRUE;
}

int gotomark(int f, int n) {
  int m;
  if (!mark_number(f, n, m) || !mark_is_set(m)) return FALSE;
  point_to(curwp->mark_line[m], curwp->mark_offset[m]);
  return TRUE;
}
