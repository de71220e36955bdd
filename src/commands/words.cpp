// Words and paragraphs.
#include "commands/words.h"

#include <climits>
#include <string>

#include "commands/motion.h"
#include "commands/regioncmds.h"
#include "commands/textentry.h"
#include "base/globals.h"
#include "display/message.h"
#include "base/chartab.h"
#include "text/charset.h"
#include "text/killring.h"
#include "text/line.h"
#include "text/region.h"
#include "text/undo.h"

namespace {

constexpr int CR = '\r';  // what a line end reads as

bool in_view_mode() { return (curbp->modes & MODE_VIEW) != 0; }

// Every word command moves through these two steps, one character at a time.
bool forward() { return forwchar(FALSE, 1) == TRUE; }
bool back() { return backchar(FALSE, 1) == TRUE; }

bool in_word() { return inword() != FALSE; }
bool not_in_word() { return inword() == FALSE; }
bool at_line_end() { return curwp->point_offset == curwp->point_line->length(); }

int char_at_point() { return at_line_end() ? CR : curwp->point_line->at(curwp->point_offset); }

bool is_blank(int c) { return c == ' ' || c == '\t'; }
bool on_blank() { return is_blank(char_at_point()); }

// Steps forward while `keep` holds; false when a step fails at the end of the buffer.
bool forward_while(bool (*keep)(), long& steps) {
  while (keep()) {
    if (!forward()) return false;
    ++steps;
  }
  return true;
}

// Steps back while `keep` holds, counting every attempt; false when a step fails at the
// start of the buffer (the point then is on the buffer's first character).
bool back_while(bool (*keep)(), long& steps) {
  while (keep()) {
    ++steps;
    if (!back()) return false;
  }
  return true;
}

bool forward_while(bool (*keep)()) {
  long steps = 0;
  return forward_while(keep, steps);
}

// A line that was changed by wrapping or filling is shown from its first column again.
void unscroll_sideways() {
  if (curwp->first_col == 0) return;
  curwp->first_col = 0;
  curwp->update_flags |= WIN_MOVE | WIN_HARD | WIN_MODE;
}

// The letters and digits count-words counts: under UTF-8 those of every script.
bool counted_letter_or_digit(const char* s, int len, int pos) {
  int c = static_cast<unsigned char>(s[pos]);
  if (!utf8_text() || c < 0x80) return is_letter(c) || (c >= '0' && c <= '9');
  Decoded d = utf8_decode(s + pos, len - pos);
  return d.code != NOT_VALID && utf8_letter_or_digit(d.code);
}

// The columns a word's character takes when a paragraph is filled: one a byte, under
// UTF-8 its display width.
int word_char_width(const char* s, int len, int pos) {
  return utf8_text() ? char_shape(s, len, pos, false).width : 1;
}

// next-paragraph looks for the end from the first word character after the point, which
// from the last word of a paragraph is in the next one. From just before the first word
// of the point's line it finds the end of the paragraph the point is in. False when that
// word starts the buffer, where the point stays on it.
bool before_first_word_of_line() {
  Line* lp = curwp->point_line;
  int w = 0;
  while (w < lp->length() && !inword_at(lp, w)) w = next_char(lp->text(), lp->length(), w);
  if (w == lp->length()) return true;  // a line without words: the next paragraph is filled
  point_to(lp, w);
  return back();
}

struct CaseChange {
  bool upper;
};
constexpr CaseChange TO_UPPER{true};
constexpr CaseChange TO_LOWER{false};

// Changes the case of the character at the point (a whole one under UTF-8), recorded so
// that undo restores it; the point stays at its start.
void change_case_at_point(CaseChange change) {
  Line* lp = curwp->point_line;
  int offset = curwp->point_offset;
  if (offset == lp->length()) return;
  std::string was(lp->text() + offset, static_cast<std::size_t>(next_char(lp->text(), lp->length(), offset) - offset));
  change_case_at(lp, offset, change.upper);
  curwp->point_line = lp;
  curwp->point_offset = offset;
  if (was.compare(0, was.size(), lp->text() + offset, was.size()) != 0) lchange(WIN_HARD);
}

// n words from the point: the first character of each by `first`, the rest by `rest`.
int case_words(int n, CaseChange first, CaseChange rest) {
  if (in_view_mode()) return rdonly();
  if (n < 0) return FALSE;
  while (n-- > 0) {
    if (!forward_while(not_in_word)) return FALSE;
    change_case_at_point(first);
    forward();
    for (; in_word(); forward()) change_case_at_point(rest);
  }
  return TRUE;
}

// Inserts the text as it stands except that each of its blanks at `breaks` becomes a line
// break. linstr takes a CR for a line break and ends at a NUL, so the text's own CR and
// NUL bytes go in one by one.
int insert_broken(std::string& text, const std::vector<std::size_t>& breaks) {
  std::vector<std::size_t> literal;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == CR || text[i] == '\0') literal.push_back(i);
  for (std::size_t b : breaks) text[b] = CR;
  literal.push_back(text.size());
  std::size_t from = 0;
  for (std::size_t at : literal) {
    char c = text[at];
    text[at] = '\0';
    int status = linstr(text.data() + from);
    if (status != TRUE || at == text.size()) return status;
    status = linsert(1, static_cast<unsigned char>(c));
    if (status != TRUE) return status;
    from = at + 1;
  }
  return TRUE;
}

}  // namespace

int forwword(int f, int n) {
  if (n < 0) return backword(f, opposite(n));
  while (n-- > 0)
    if (!forward_while(in_word) || !forward_while(not_in_word)) return FALSE;
  return TRUE;
}

int endword(int f, int n) {
  if (n < 0) return backword(f, opposite(n));
  while (n-- > 0)
    if (!forward_while(not_in_word) || !forward_while(in_word)) return FALSE;
  return TRUE;
}

int backword(int f, int n) {
  if (n < 0) return forwword(f, opposite(n));
  if (!back()) return FALSE;
  long steps = 0;
  while (n-- > 0)
    if (!back_while(not_in_word, steps) || !back_while(in_word, steps)) return FALSE;
  return forwchar(FALSE, 1);
}

int upperword(int f, int n) { return case_words(n, TO_UPPER, TO_UPPER); }

int lowerword(int f, int n) { return case_words(n, TO_LOWER, TO_LOWER); }

int capword(int f, int n) { return case_words(n, TO_UPPER, TO_LOWER); }

int delfword(int f, int n) {
  if (in_view_mode()) return rdonly();
  if (n < 0) return FALSE;
  Line* lp = curwp->point_line;
  int offset = curwp->point_offset;
  long size = 0;
  if (!forward_while(not_in_word, size)) return FALSE;
  if (n == 0) {
    forward_while(in_word, size);
  } else {
    while (n-- > 0) {
      if (!forward_while(at_line_end, size) || !forward_while(in_word, size)) return FALSE;
      if (n > 0 && !forward_while(not_in_word, size)) return FALSE;
    }
    // The blanks after the last word go too, and a line end with the next line's indentation.
    forward_while([] { return at_line_end() || on_blank(); }, size);
  }
  point_to(lp, offset);
  begin_kill();
  return ldelete(char_bytes_forward(lp, offset, size), TRUE);
}

int delbword(int f, int n) {
  if (in_view_mode()) return rdonly();
  if (n <= 0) return FALSE;
  undo_insert(UNDO_CPOS, 0, 0);
  if (!back()) return FALSE;
  long size = 0;
  bool at_start = false;  // the words reach back to the buffer's first character
  while (n-- > 0 && !at_start) at_start = !back_while(not_in_word, size) || !back_while(in_word, size);
  if (!at_start && !forward()) return FALSE;
  long bytes = char_bytes_forward(curwp->point_line, curwp->point_offset, size);
  if (forwchar(FALSE, static_cast<int>(size)) != TRUE) return FALSE;
  begin_kill();
  return ldelete(-bytes, TRUE);
}

int wrapword(int f, int n) {
  if (!back()) return FALSE;
  long steps = 0;  // from the blank back to the insertion point
  while (!on_blank()) {
    if (curwp->point_offset == 0) {  // one word fills the line: break after it
      gotoeol(FALSE, 1);
      return lnewline();
    }
    if (!back()) return FALSE;
    ++steps;
  }
  if (forwdel(FALSE, 1) != TRUE || lnewline() != TRUE) return FALSE;
  if (forwchar(FALSE, static_cast<int>(steps)) != TRUE) return FALSE;
  unscroll_sideways();
  return TRUE;
}

std::vector<std::size_t> reform(const std::string& text) {
  std::vector<std::size_t> breaks;
  int col = 0;
  std::size_t word = 0;  // where the word being measured starts
  const int size = static_cast<int>(text.size());
  for (std::size_t i = 0, next = 0; i < text.size(); i = next) {
    next = static_cast<std::size_t>(next_char(text.data(), size, static_cast<int>(i)));
    int c = static_cast<unsigned char>(text[i]);
    if (is_blank(c)) {
      col = c == ' ' ? col + 1 : char_width(c, col);
      if (col > fillcol) {
        breaks.push_back(i);
        col = 0;
      }
      word = i + 1;
    } else if ((col += word_char_width(text.data(), size, static_cast<int>(i))) > fillcol && word != 0 &&
               (breaks.empty() || breaks.back() != word - 1)) {
      breaks.push_back(word - 1);
      col = 0;
      next = word;  // the word is measured again on its new line
    }
  }
  return breaks;
}

int fillpara(int f, int n) {
  if (in_view_mode()) return rdonly();
  if (fillcol == 0) {
    mlwrite("No fill column set");
    return FALSE;
  }
  Line* point_line = curwp->point_line;
  int point_offset = curwp->point_offset;
  bool before_word = before_first_word_of_line();
  gotoeop(FALSE, 1);
  Line* end = curwp->point_line->next;
  gotobop(FALSE, 1);
  Line* first = curwp->point_line;
  // From the first word of the buffer, a word of one character is left at once and the
  // end found is that of a later paragraph: when that paragraph does not begin on the
  // point's line, no line between them has a word, and the first line is the paragraph.
  if (!before_word && first != point_line) {
    first = point_line;
    end = point_line->next;
  }

  // The paragraph's lines joined by single blanks, and the characters from the point to
  // the paragraph's last line end, which come back in the same number.
  std::string text;
  long to_end = 0;
  bool past_point = false;
  for (Line* lp = first; lp != end && lp != curbp->header; lp = lp->next) {
    text.append(lp->text(), static_cast<std::size_t>(lp->length()));
    text.push_back(' ');
    if (lp == point_line) past_point = true;
    int from = lp == point_line ? point_offset : 0;
    if (past_point) to_end += char_count(lp->text() + from, lp->length() - from) + 1;
  }
  if (text.empty()) {  // nothing to fill: the point stays
    point_to(point_line, point_offset);
    return TRUE;
  }
  text.pop_back();

  // Everything but the last line end goes through the undo list, so that undo gives the
  // old paragraph back, and the buffer's end gains no empty line.
  point_to(first, 0);
  int status = ldelete(static_cast<long>(text.size()), FALSE);
  if (status == TRUE) status = insert_broken(text, reform(text));
  if (status == TRUE) status = to_end == 0 ? forwchar(FALSE, 1) : backchar(FALSE, static_cast<int>(to_end - 1));
  unscroll_sideways();
  return status;
}

int killpara(int f, int n) {
  if (in_view_mode()) return rdonly();
  if (n < 0) return FALSE;
  while (n-- > 0) {
    gotoeop(FALSE, 1);
    curwp->mark_line[0] = curwp->point_line;
    curwp->mark_offset[0] = curwp->point_offset;
    gotobop(FALSE, 1);
    curwp->point_offset = 0;
    int status = killregion(FALSE, 1);
    if (status != TRUE) return status;
    ldelete(2, TRUE);  // its last line end and the blank line after it
    lastflag |= CF_KILL;  // the paragraphs of one count make one kill-ring entry
    if (curwp->point_line == curbp->header) break;  // nothing is left to kill
  }
  return TRUE;
}

int wordcount(int f, int n) {
  Region region;
  int status = getregion(&region);
  if (status != TRUE) return status;
  Line* lp = region.line;
  int offset = region.offset;
  long words = 0;
  long chars = 0;
  int line_ends = 0;
  bool after_word_char = false;
  for (long bytes = 0; bytes < region.size && lp != curbp->header; ++chars) {
    bool word_char = false;
    if (offset == lp->length()) {
      lp = lp->next;
      offset = 0;
      ++line_ends;
      ++bytes;
    } else {
      int next = next_char(lp->text(), lp->length(), offset);
      word_char = counted_letter_or_digit(lp->text(), lp->length(), offset);
      bytes += next - offset;
      offset = next;
    }
    if (word_char && !after_word_char) ++words;
    after_word_char = word_char;
  }
  long average = words == 0 ? 0 : 100 * chars / words;
  mlwrite("Words %D Chars %D Lines %d Avg chars/word %f", words, chars, line_ends + 1,
          static_cast<int>(average > INT_MAX ? INT_MAX : average));
  return TRUE;
}
