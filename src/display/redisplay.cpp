// The virtual and physical screen images and the redisplay: commands only flag what
// changed; `update` renders the flagged windows into the virtual image and sends the
// terminal only the differences from the physical one.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "base/globals.h"
#include "base/upcalls.h"
#include "display/display.h"
#include "display/glyphs.h"
#include "display/message.h"
#include "platform/keyinput.h"
#include "platform/terminal.h"
#include "syntax/highlight.h"
#include "text/charset.h"
#include "text/memory.h"

VideoRow** virtual_rows = nullptr;
VideoRow** physical_rows = nullptr;

namespace {

constexpr int NO_HL_START = 999;
constexpr int NO_HL_END = 0;
constexpr int BLANK_TAIL_MIN = 4;  // fewer trailing spaces are cheaper to write than erase
constexpr int POPUP_RULE = 42;     // width of the dashed line that ends a pop-up list
constexpr uint8_t COLOUR_UNKNOWN = 0xFF;  // a cell colour the terminal may or may not show
// Bits of a cell's colour byte over its syntax colour: a search match, the current one.
constexpr uint8_t CELL_MATCH = 0x40;
constexpr uint8_t CELL_CURRENT = 0x80;
constexpr uint8_t CELL_SYNTAX = 0x3F;
constexpr int CURRENT_MATCH_COLOUR = 3;  // yellow, shown reversed: a yellow background

// The size the images were allocated for; the geometry in `term` may later ask for more
// (a grown terminal after a suspension) and is then held to this.
int image_rows = 0;
int image_cols = 0;

int row_width() { return std::min(term.ncol, image_cols); }
int used_rows() { return std::min(term.last_row, image_rows); }

// One block: the row pointers, then the records, the glyphs and the text of every row.
VideoRow** new_image(int rows, int cols, bool physical) {
  std::size_t cells = static_cast<std::size_t>(rows) * cols;
  std::size_t bytes = static_cast<std::size_t>(rows) * (sizeof(VideoRow*) + sizeof(VideoRow)) +
                      cells * (sizeof(uint32_t) + 2);
  auto* block = static_cast<char*>(room(bytes));
  if (block == nullptr) return nullptr;
  auto** index = reinterpret_cast<VideoRow**>(block);
  auto* records = reinterpret_cast<VideoRow*>(block + rows * sizeof(VideoRow*));
  auto* glyphs = reinterpret_cast<uint32_t*>(block + rows * (sizeof(VideoRow*) + sizeof(VideoRow)));
  char* text = reinterpret_cast<char*>(glyphs + cells);
  auto* colours = reinterpret_cast<uint8_t*>(text + cells);
  for (int r = 0; r < rows; ++r) {
    VideoRow& vp = records[r];
    vp.flags = physical ? ROW_INVALID : 0;
    vp.drawn_fore = vp.want_fore = 7;
    vp.drawn_back = vp.want_back = 0;
    vp.hl_start = NO_HL_START;
    vp.hl_end = NO_HL_END;
    vp.text = text + static_cast<std::size_t>(r) * cols;
    std::memset(vp.text, ' ', cols);
    vp.glyph = glyphs + static_cast<std::size_t>(r) * cols;
    std::fill(vp.glyph, vp.glyph + cols, GLYPH_NONE);
    vp.colour = colours + static_cast<std::size_t>(r) * cols;
    std::memset(vp.colour, 0, cols);
    index[r] = &vp;
  }
  return index;
}

int window_rows(const Window* wp) { return wp->text_rows + (modeflag ? 0 : 1); }

// Rows from top_line down to lp, at most limit; limit when lp is not among them.
int rows_to(const Window* wp, const Line* lp, int limit) {
  const Line* hdr = wp->buffer->header;
  const Line* walk = wp->top_line;
  int n = 0;
  while (walk != lp && n < limit) {
    if (walk == hdr) return limit;
    walk = walk->next;
    ++n;
  }
  return n;
}

// The colour of the cells a line's character is rendered into (VideoRow::colour).
uint8_t text_colour = 0;
// Syntax colours of the line being rendered, one per byte; null when it has none.
const uint8_t* line_colours = nullptr;
int line_colours_len = 0;

// The search matches shown, and those of the line being rendered.
Window* match_window = nullptr;
MatchFinder match_finder = nullptr;
std::vector<MatchSpan> line_matches;

uint8_t match_bits(int at) {
  for (const MatchSpan& m : line_matches)
    if (m.start <= at && at < m.end) return m.current ? CELL_CURRENT : CELL_MATCH;
  return 0;
}

void set_cell(VideoRow* vp, int col, char c, uint32_t glyph, uint8_t colour = 0) {
  vp->text[col] = c;
  vp->glyph[col] = glyph;
  vp->colour[col] = colour;
}

// The "$" of a long line; half a wide character beside it shows as a space.
void put_dollar(VideoRow* vp, int col) {
  if (vp->glyph[col] == GLYPH_TAIL && col > 0) set_cell(vp, col - 1, ' ', GLYPH_NONE);
  if (col + 1 < row_width() && vp->glyph[col + 1] == GLYPH_TAIL) set_cell(vp, col + 1, ' ', GLYPH_NONE);
  set_cell(vp, col, '$', GLYPH_NONE);
}

// A character of `width` columns shown by its own bytes. Where the row's first column or
// its end cuts it, the visible part is spaces, and the end of the row shows "$".
void put_glyph(std::string_view bytes, int width) {
  int limit = row_width();
  VideoRow* vp = virtual_rows[vtrow];
  if (vtcol >= limit) {
    if (limit > 0) put_dollar(vp, limit - 1);
    vtcol += width;
    return;
  }
  if (vtcol < 0 || vtcol + width > limit) {
    for (int c = std::max(vtcol, 0); c < std::min(vtcol + width, limit); ++c) set_cell(vp, c, ' ', GLYPH_NONE);
    if (vtcol + width > limit) put_dollar(vp, limit - 1);
    vtcol += width;
    return;
  }
  set_cell(vp, vtcol, GLYPH_BYTE, glyph_id(bytes), text_colour);
  for (int c = 1; c < width; ++c) set_cell(vp, vtcol + c, GLYPH_BYTE, GLYPH_TAIL, text_colour);
  vtcol += width;
}

// Renders the character at pos of s[0..len) and returns the offset after it.
int put_char(const char* s, int len, int pos) {
  CharShape shape = char_shape(s, len, pos, disphigh);
  if (shape.form == FORM_GLYPH || (shape.form == FORM_PLAIN && shape.len > 1))
    put_glyph(std::string_view(s + pos, shape.len), shape.width);
  else if (shape.form == FORM_PLAIN || shape.form == FORM_TAB)
    vtputc(static_cast<unsigned char>(s[pos]));
  else
    for (char c : visible_form(shape)) vtputc(c);
  return pos + shape.len;
}

// A line's characters from the virtual cursor on. Once the row's "$" is stored nothing
// further changes the row, so the rest of a long line is not walked.
void render_text(const Line* lp) {
  const char* s = lp->text();
  int n = lp->used;
  int i = 0;
  // Characters wholly left of the row only move the column; one that reaches into the
  // row is rendered, so that its visible part shows.
  while (i < n && vtcol < 0) {
    CharShape shape = char_shape(s, n, i, disphigh);
    int next = column_after(shape, vtcol + taboff, tabsize) - taboff;
    if (next > 0) break;
    vtcol = next;
    i += shape.len;
  }
  auto coloured = [](int at) {
    text_colour = at < line_colours_len ? line_colours[at] : 0;
    if (!line_matches.empty()) text_colour |= match_bits(at);
  };
  for (; i < n && vtcol < term.ncol; i = put_char(s, n, i)) coloured(i);
  if (i < n) {
    coloured(i);
    put_char(s, n, i);
  }
  text_colour = 0;
}

// Syntax colours for `rows` lines from top; then row i of them is coloured by use_colours(i).
bool colours_for(const Window* wp, const Line* top, int rows) {
  return colorexist && colour_rows(wp->buffer, top, rows);
}

void use_colours(bool coloured, int index) {
  line_colours = coloured ? row_colours(index, &line_colours_len) : nullptr;
  if (line_colours == nullptr) line_colours_len = 0;
}

// One row showing lp (blank for the header line), shifted left by shift columns.
void render_row(int row, const Window* wp, const Line* lp, int shift) {
  vtmove(row, -shift);
  taboff = shift;
  line_matches.clear();
  if (wp == match_window && match_finder != nullptr && lp != wp->buffer->header) match_finder(lp, line_matches);
  if (lp != wp->buffer->header) render_text(lp);
  vteeol();
  taboff = 0;
  line_colours = nullptr;
  line_colours_len = 0;
}

void want_window_colours(VideoRow* vp, const Window* wp) {
  vp->want_fore = wp->fore_color;
  vp->want_back = wp->back_color;
}

void updone(Window* wp) {
  int row = rows_to(wp, wp->point_line, window_rows(wp));
  if (row >= window_rows(wp) || wp->top_row + row >= used_rows()) return;
  row += wp->top_row;
  VideoRow* vp = virtual_rows[row];
  vp->flags |= ROW_CHANGED;
  use_colours(colours_for(wp, wp->point_line, 1), 0);
  render_row(row, wp, wp->point_line, wp->first_col);
  want_window_colours(vp, wp);
}

void updall(Window* wp) {
  const Line* lp = wp->top_line;
  int last = std::min(wp->top_row + window_rows(wp), used_rows());
  bool coloured = colours_for(wp, lp, last - wp->top_row);
  for (int row = wp->top_row; row < last; ++row) {
    VideoRow* vp = virtual_rows[row];
    vp->flags |= ROW_CHANGED;
    vp->hl_start = NO_HL_START;
    vp->hl_end = NO_HL_END;
    use_colours(coloured, row - wp->top_row);
    render_row(row, wp, lp, wp->first_col);
    if (lp != wp->buffer->header) lp = lp->next;
    want_window_colours(vp, wp);
  }
}

// A walk that came back round the ring: the buffer is not consistent.
void ring_fault() {
  mlforce("[Internal error: point line not in its buffer]");
  upcalls.tgetc();
}

// Which row the point line goes to when the window has to be reframed.
int target_row(Window* wp, int rows) {
  const Line* hdr = wp->buffer->header;
  if (sscroll && !(wp->update_flags & WIN_FORCE)) {
    if (wp->top_line == hdr) return 0;
    const Line* fwd = wp->top_line;
    const Line* back = wp->top_line;
    bool fwd_done = false, back_done = false;
    while (!fwd_done || !back_done) {
      if (!fwd_done) {
        if (fwd == wp->point_line) return rows - 1;
        if (fwd == hdr) fwd_done = true; else fwd = fwd->next;
      }
      if (!back_done) {
        if (back == wp->point_line) return 0;
        if (back == hdr) back_done = true; else back = back->prev;
      }
    }
    ring_fault();
    return 0;
  }
  int n = wp->target_row;
  if (n > 0) return std::min(n - 1, rows - 1);
  if (n < 0) return std::max(rows + n, 0);
  // Centred: the sixth row of eleven, the fifth of ten (an even window leans upward).
  return (rows - 1) / 2;
}

void reframe(Window* wp) {
  int rows = window_rows(wp);
  const Line* hdr = wp->buffer->header;
  if (!(wp->update_flags & WIN_FORCE)) {
    const Line* lp = wp->top_line;
    for (int i = 0; i < rows; ++i) {
      if (lp == wp->point_line) return;
      if (lp == hdr) break;
      lp = lp->next;
    }
  }
  int r = target_row(wp, rows);
  Line* lp = wp->point_line;
  for (int i = 0; i < r && lp->prev != hdr; ++i) {
    lp = lp->prev;
    if (lp == wp->point_line) {
      ring_fault();
      break;
    }
  }
  wp->top_line = lp;
  wp->update_flags |= WIN_HARD;
  wp->update_flags &= ~WIN_FORCE;
}

// currow and curcol, scrolling the current window sideways when the point left it.
// Returns true when the point line has to be shown as an extended line.
bool updpos() {
  Window* wp = curwp;
  int rows = window_rows(wp);
  currow = wp->top_row + std::min(rows_to(wp, wp->point_line, rows), rows - 1);
  if (wp->first_col < 0) wp->first_col = 0;
  curcol = column_of(curwp->point_line, curwp->point_offset, false) - wp->first_col;
  int jump = std::max(hjump, 1);
  if (curcol < 0) {
    // In 64 bits: a first column near the largest int ($fcol) puts curcol as far below 0.
    long long shift = (-static_cast<long long>(curcol) + jump - 1) / jump * jump;
    if (shift <= wp->first_col) {
      wp->first_col -= static_cast<int>(shift);
      curcol += static_cast<int>(shift);
    } else {
      curcol += wp->first_col;
      wp->first_col = 0;
    }
    wp->update_flags |= WIN_MODE | WIN_HARD;
  }
  int edge = term.ncol - 1;
  if (curcol >= edge && hscroll) {
    long long shift = (static_cast<long long>(curcol) - edge) / jump * jump + jump;  // as above, in 64 bits
    curcol -= static_cast<int>(shift);
    wp->first_col += static_cast<int>(shift);
    wp->update_flags |= WIN_MODE | WIN_HARD;
  }
  if (!hscroll && curcol >= edge) return true;
  lbound = 0;
  return false;
}

// The point line alone, shifted so that the cursor lands within the row.
void updext() {
  if (currow >= used_rows()) return;
  int jump = term.ext_jump > 0 ? term.ext_jump : 1;
  lbound = curcol - (((curcol - term.ncol) % jump) + term.ext_margin) + 1;
  VideoRow* vp = virtual_rows[currow];
  vp->flags |= ROW_CHANGED | ROW_EXTENDED;
  use_colours(colours_for(curwp, curwp->point_line, 1), 0);
  render_row(currow, curwp, curwp->point_line, curwp->first_col + lbound);
  put_dollar(vp, 0);
}

// Extended rows that no longer show the point go back to their normal rendering.
void upddex() {
  for (Window* wp = wheadp; wp != nullptr; wp = wp->next) {
    const Line* lp = wp->top_line;
    int last = std::min(wp->top_row + window_rows(wp), used_rows());
    for (int row = wp->top_row; row < last; ++row) {
      VideoRow* vp = virtual_rows[row];
      bool still = wp == curwp && lp == curwp->point_line && curcol >= term.ncol - 1;
      if ((vp->flags & ROW_EXTENDED) && !still) {
        use_colours(colours_for(wp, lp, 1), 0);
        render_row(row, wp, lp, wp->first_col);
        vp->flags = (vp->flags & ~ROW_EXTENDED) | ROW_CHANGED;
      }
      if (lp != wp->buffer->header) lp = lp->next;
    }
  }
}

// Display column of pos in lp, but only counted until it passes cap: columns beyond the
// row are all alike to the highlight, and long lines must not be walked to their end.
int column_upto(const Line* lp, int pos, int cap) {
  int col = 0;
  for (int i = 0; i < pos && i < lp->used && col <= cap;) {
    CharShape shape = char_shape(lp->text(), lp->used, i, disphigh);
    col = column_after(shape, col, tabsize);
    i += shape.len;
  }
  return col;
}

struct MarkSpot {
  bool found = false;
  int row = 0;  // rows below top_line; negative above it
  int col = 0;
};

void update_hilite() {
  Window* wp = curwp;
  if (hilite < 0 || hilite > 14) return;
  Line* mark[2] = {wp->mark_line[hilite], wp->mark_line[hilite + 1]};
  if (mark[0] == nullptr || mark[1] == nullptr) return;
  const Line* hdr = wp->buffer->header;
  const Line* first = wp->buffer->first();
  int cap = wp->first_col + lbound + term.ncol;

  MarkSpot spot[2];
  auto look = [&](const Line* lp, int row) {
    for (int k = 0; k < 2; ++k)
      if (!spot[k].found && mark[k] == lp)
        spot[k] = MarkSpot{true, row, column_upto(lp, wp->mark_offset[hilite + k], cap)};
  };
  const Line* fwd = wp->top_line;
  const Line* back = wp->top_line;
  bool fwd_done = false, back_done = false;
  for (int step = 0; !(spot[0].found && spot[1].found) && !(fwd_done && back_done); ++step) {
    if (!fwd_done) {
      look(fwd, step);
      if (fwd == hdr) fwd_done = true; else fwd = fwd->next;
    }
    if (!back_done) {
      look(back, -step);
      if (back == first) back_done = true; else back = back->prev;
    }
  }
  int rows = window_rows(wp);
  if (!spot[0].found || !spot[1].found) return;
  if (spot[0].row < 0 && spot[1].row < 0) return;
  if (spot[0].row >= rows && spot[1].row >= rows) return;
  if (spot[1].row < spot[0].row || (spot[1].row == spot[0].row && spot[1].col < spot[0].col))
    std::swap(spot[0], spot[1]);

  const Line* lp = wp->top_line;
  int last = std::min(rows, used_rows() - wp->top_row);
  for (int i = 0; i < last; ++i) {
    VideoRow* vp = virtual_rows[wp->top_row + i];
    int was_start = vp->hl_start, was_end = vp->hl_end;
    if (i < spot[0].row || i > spot[1].row) {
      vp->hl_start = NO_HL_START;
      vp->hl_end = NO_HL_END;
    } else {
      int shift = wp->first_col + ((vp->flags & ROW_EXTENDED) ? lbound : 0);
      int start = i == spot[0].row ? spot[0].col : 0;
      int end = i == spot[1].row ? spot[1].col : column_upto(lp, lp->used, cap);
      vp->hl_start = start - shift;
      vp->hl_end = end - shift;
    }
    // Written in this update, not only the next: the region may grow with no other change.
    if (vp->hl_start != was_start || vp->hl_end != was_end) vp->flags |= ROW_CHANGED;
    if (lp != hdr) lp = lp->next;
  }
  wp->update_flags |= WIN_HARD;
}

// The glyph table is emptied before it can fill: the images hold its old ids, so every
// glyph cell is blanked and the whole screen drawn afresh.
void forget_glyphs() {
  reset_glyphs();
  for (int row = 0; row < image_rows; ++row)
    for (int c = 0; c < image_cols; ++c)
      if (virtual_rows[row]->glyph[c] != GLYPH_NONE) set_cell(virtual_rows[row], c, ' ', GLYPH_NONE);
  upwind();
  sgarbf = TRUE;
}

// The terminal's row is known to be blank: what an erased or scrolled-in row shows.
void clear_known_row(VideoRow* pp, int width) {
  std::memset(pp->text, ' ', width);
  std::fill(pp->glyph, pp->glyph + width, GLYPH_NONE);
  std::memset(pp->colour, 0, width);
  pp->hl_start = NO_HL_START;
  pp->hl_end = NO_HL_END;
  pp->flags &= ~ROW_INVALID;
}

// The whole screen is to be rewritten from a cleared terminal.
void updgar() {
  int width = row_width();
  for (int row = 0; row < used_rows(); ++row) {
    VideoRow* vp = virtual_rows[row];
    vp->flags |= ROW_CHANGED;
    vp->drawn_fore = gfcolor;
    vp->drawn_back = gbcolor;
    VideoRow* pp = physical_rows[row];
    clear_known_row(pp, width);
  }
  movecursor(0, 0);
  term.op_erase_page();
  sgarbf = FALSE;
  mpresf = FALSE;
  mlerase();
}

// The colour a cell is drawn in: its syntax colour, or the current match's own.
uint8_t shown_colour(uint8_t cell) {
  if (cell & CELL_CURRENT) return colorexist ? CURRENT_MATCH_COLOUR + 1 : 0;
  return cell & CELL_MATCH ? 0 : cell & CELL_SYNTAX;
}

// The part of a cell's colour that shows. A plain blank shows no foreground, so its syntax
// colour does not count: the writer lets it keep whatever colour is set, and the diff and
// the scroll match must not see a difference there. Reversed blanks (the region, matches)
// show their colour as a background and count whole.
uint8_t visible_colour(const VideoRow* row, int c) {
  uint8_t colour = row->colour[c];
  bool plain_blank = row->text[c] == ' ' && row->glyph[c] == GLYPH_NONE;
  bool lit = (row->hl_start <= c && c < row->hl_end) || (colour & (CELL_MATCH | CELL_CURRENT)) != 0;
  return plain_blank && !lit ? 0 : colour;
}

// The syntax colour the terminal still shows after the last row written (0: the row's own).
// It is kept from one row to the next, so that a comment or string running on costs
// nothing at the row's end, and ended before anything but a row is written.
uint8_t carried_colour = 0;
int carried_row_fore = 0;

// A cell's syntax colour, sent only where it differs from the cell before; 0 is the row's
// own colour again.
void set_cell_colour(uint8_t& shown, uint8_t want, int row_fore) {
  if (shown == want) return;
  if (term.op_cell_fore != nullptr)
    term.op_cell_fore(want - 1, row_fore);
  else
    term.op_set_fore(want != 0 ? want - 1 : row_fore);
  shown = want;
}

// Only a terminal with both ends of standout is switched: one that could turn it on but
// not off would stay reversed.
void set_reverse(bool& reverse, bool want) {
  if (reverse == want || !revexist) return;
  term.op_reverse(want ? 1 : 0);
  reverse = want;
}

void update_line(int row, VideoRow* vp, VideoRow* pp) {
  int width = row_width();
  bool invalid = (pp->flags & ROW_INVALID) != 0;
  int first = 0, end = width;
  bool blank_tail = false;
  auto same = [vp, pp](int c) {
    return vp->text[c] == pp->text[c] && vp->glyph[c] == pp->glyph[c] &&
           visible_colour(vp, c) == visible_colour(pp, c);
  };
  if (!invalid) {
    while (first < width && same(first)) ++first;
    blank_tail = true;
    while (end > first && same(end - 1)) {
      if (vp->text[end - 1] != ' ') blank_tail = false;
      --end;
    }
  }

  if (vp->want_fore != vp->drawn_fore || vp->want_back != vp->drawn_back) {
    vp->drawn_fore = vp->want_fore;
    vp->drawn_back = vp->want_back;
    first = 0;
    end = width;
  }
  // With a syntax colour carried over, the row's own foreground is set by the first
  // character that wants it.
  if (carried_colour == 0) term.op_set_fore(vp->drawn_fore);
  term.op_set_back(vp->drawn_back);

  if (pp->hl_start != vp->hl_start || pp->hl_end != vp->hl_end) {
    int lo = std::clamp(std::min(pp->hl_start, vp->hl_start), 0, width);
    int hi = std::clamp(std::max(pp->hl_end, vp->hl_end), 0, width);
    if (first >= end) {
      first = lo;
      end = hi;
    } else {
      first = std::min(first, lo);
      end = std::max(end, hi);
    }
    pp->hl_start = vp->hl_start;
    pp->hl_end = vp->hl_end;
  }

  if (!invalid && first >= end) {
    vp->flags &= ~ROW_CHANGED;
    return;
  }

  // A wide character is written whole, on the screen as in the image.
  auto tail = [](const VideoRow* r, int c) { return r->glyph[c] == GLYPH_TAIL; };
  while (first > 0 && first < width && (tail(vp, first) || tail(pp, first))) --first;
  while (end > first && end < width && (tail(vp, end) || tail(pp, end))) ++end;

  int stop = end;
  if (blank_tail && eolexist) {
    while (stop > first && vp->text[stop - 1] == ' ') --stop;
    if (end - stop < BLANK_TAIL_MIN) stop = end;
  }

  auto lit = [vp, pp](int c) {
    return (pp->hl_start <= c && c < pp->hl_end) || (vp->colour[c] & (CELL_MATCH | CELL_CURRENT)) != 0;
  };
  bool reverse = false;
  uint8_t colour = carried_colour;
  movecursor(row, first);
  for (int c = first; c < stop; ++c) {
    bool was_reverse = reverse;
    set_reverse(reverse, lit(c));
    if (reverse != was_reverse && colour != 0) colour = COLOUR_UNKNOWN;  // standout's end may end it
    // A blank shows no foreground: the colour changes at the next character, if at all.
    bool blank = vp->text[c] == ' ' && vp->glyph[c] == GLYPH_NONE && !reverse;
    if (!blank) set_cell_colour(colour, shown_colour(vp->colour[c]), vp->drawn_fore);
    uint32_t glyph = vp->glyph[c];
    if (glyph == GLYPH_NONE)
      term.op_putc(static_cast<unsigned char>(vp->text[c]));
    else if (glyph != GLYPH_TAIL)
      for (char b : glyph_bytes(glyph)) term.op_putc(static_cast<unsigned char>(b));
    ++ttcol;
    pp->text[c] = vp->text[c];
    pp->glyph[c] = glyph;
    pp->colour[c] = vp->colour[c];
  }
  if (stop < end) {
    if (lit(stop)) {
      set_cell_colour(colour, 0, vp->drawn_fore);
      // Spaces, not an erase, so that the highlight shows.
      for (int c = stop; c < width; ++c) {
        set_reverse(reverse, lit(c));
        term.op_putc(' ');
        ++ttcol;
      }
    } else {
      term.op_erase_eol();
    }
    std::memcpy(pp->text + stop, vp->text + stop, end - stop);
    std::copy(vp->glyph + stop, vp->glyph + end, pp->glyph + stop);
    std::memcpy(pp->colour + stop, vp->colour + stop, end - stop);
  }
  pp->flags &= ~ROW_INVALID;
  vp->flags &= ~ROW_CHANGED;
  if (reverse && colour != 0) colour = COLOUR_UNKNOWN;
  set_reverse(reverse, false);
  carried_colour = colour;
  carried_row_fore = vp->drawn_fore;
}

// Nothing but a row may be written in a syntax colour: the row's own colour again.
void end_carried_colour() {
  set_cell_colour(carried_colour, 0, carried_row_fore);
}

}  // namespace

// Writes the changed rows; without force it stops as soon as a key is waiting, leaving
// the rest marked for the next update.
void updupd(int force) {
  if (tinyterm) return;  // the pop-up writes rows without update
  for (int row = 0; row < used_rows(); ++row) {
    VideoRow* vp = virtual_rows[row];
    if (!(vp->flags & ROW_CHANGED)) continue;
    if (!force && typahead()) break;
    update_line(row, vp, physical_rows[row]);
  }
  end_carried_colour();
}

// Scrolling with the terminal: when a window's rows show, shifted, what the terminal
// already has, the terminal moves them and only the rows scrolled in are written.
constexpr int SCROLL_COST = 24;  // about the bytes a scroll takes: region, moves, scrolls

struct RowKey {
  uint64_t hash;
  int weight;  // what writing the row costs, roughly: its characters that are not blank
};

RowKey row_key(const VideoRow* text_row, int fore, int back, int width) {
  uint64_t h = 1469598103934665603ULL;
  auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ULL; };
  int weight = 1;
  for (int c = 0; c < width; ++c) {
    mix(static_cast<unsigned char>(text_row->text[c]));
    mix(text_row->glyph[c]);  // a glyph's cells all hold the same byte
    mix(visible_colour(text_row, c));
    if (text_row->text[c] != ' ') ++weight;
  }
  mix(static_cast<uint64_t>(fore) << 8 | static_cast<uint64_t>(back));
  mix(static_cast<uint64_t>(text_row->hl_start) << 32 | static_cast<uint32_t>(text_row->hl_end));
  return {h, weight};
}

// The shift of the window's rows that saves the most output, 0 when none is worth it.
// want[i] is virtual row i, have[i] what the terminal shows there, blank a row scrolled in.
int best_shift(const std::vector<RowKey>& want, const std::vector<RowKey>& have, uint64_t blank) {
  int rows = static_cast<int>(want.size());
  int best = 0;
  long best_gain = SCROLL_COST;
  for (int k = 1 - rows; k < rows; ++k) {
    if (k == 0) continue;
    long gain = 0;
    for (int i = 0; i < rows; ++i) {
      int from = i + k;
      uint64_t after = from >= 0 && from < rows ? have[from].hash : blank;
      bool now = want[i].hash == have[i].hash;
      bool then = want[i].hash == after;
      if (then && !now) gain += want[i].weight;
      if (now && !then) gain -= want[i].weight;
    }
    if (gain > best_gain) {
      best_gain = gain;
      best = k;
    }
  }
  return best;
}

// Moves the physical image of rows top..top+rows-1 as the terminal moved them by k.
void shift_physical(int top, int rows, int k, const Window* wp) {
  int width = row_width();
  VideoRow** first = physical_rows + top;
  std::vector<std::pair<int, int>> drawn(rows);
  for (int i = 0; i < rows; ++i) drawn[i] = {virtual_rows[top + i]->drawn_fore, virtual_rows[top + i]->drawn_back};
  if (k > 0) {
    std::rotate(first, first + k, first + rows);
    std::rotate(drawn.begin(), drawn.begin() + k, drawn.end());
  } else {
    std::rotate(first, first + rows + k, first + rows);
    std::rotate(drawn.begin(), drawn.begin() + rows + k, drawn.end());
  }
  int fresh_start = k > 0 ? rows - k : 0;
  int fresh_end = k > 0 ? rows : -k;
  for (int i = fresh_start; i < fresh_end; ++i) {
    VideoRow* pp = first[i];
    clear_known_row(pp, width);
    drawn[i] = {wp->fore_color, wp->back_color};
  }
  for (int i = 0; i < rows; ++i) {
    VideoRow* vp = virtual_rows[top + i];
    vp->drawn_fore = drawn[i].first;
    vp->drawn_back = drawn[i].second;
    vp->flags |= ROW_CHANGED;
  }
}

void scroll_window(const Window* wp) {
  int top = wp->top_row;
  int rows = std::min(window_rows(wp), used_rows() - top);
  if (rows < 2) return;
  // The flags first: most updates change one row or none, and then no row is hashed.
  int changed = 0;
  for (int i = 0; i < rows; ++i) {
    if (physical_rows[top + i]->flags & ROW_INVALID) return;  // the terminal's rows are not known
    if (virtual_rows[top + i]->flags & ROW_CHANGED) ++changed;
  }
  if (changed < 2) return;
  int width = row_width();
  // Kept from one update to the next, so that an update allocates nothing here.
  static std::vector<RowKey> want, have;
  static std::vector<char> spaces;
  static std::vector<uint32_t> no_glyphs;
  static std::vector<uint8_t> no_colours;
  want.resize(rows);
  have.resize(rows);
  for (int i = 0; i < rows; ++i) {
    VideoRow* vp = virtual_rows[top + i];
    want[i] = row_key(vp, vp->want_fore, vp->want_back, width);
    have[i] = row_key(physical_rows[top + i], vp->drawn_fore, vp->drawn_back, width);
  }
  spaces.assign(width, ' ');
  no_glyphs.assign(width, GLYPH_NONE);
  no_colours.assign(width, 0);
  VideoRow blank_row{0, 0, 0, 0, 0, NO_HL_START, NO_HL_END, spaces.data(), no_glyphs.data(), no_colours.data()};
  int k = best_shift(want, have, row_key(&blank_row, wp->fore_color, wp->back_color, width).hash);
  if (k == 0) return;
  // Rows scrolled in take the colours selected now, on terminals that erase with them.
  term.op_set_fore(wp->fore_color);
  term.op_set_back(wp->back_color);
  if (term.op_scroll(top, top + rows - 1, k) != TRUE) return;
  ttrow = k > 0 ? top + rows - 1 : top;
  ttcol = 0;
  shift_physical(top, rows, k, wp);
}

void scroll_windows() {
  if (term.op_scroll == nullptr) return;
  for (Window* wp = wheadp; wp != nullptr; wp = wp->next) scroll_window(wp);
}

namespace {

// The page a pop-up waits on, so that a redraw of the whole terminal can show it again.
const Buffer* popup_buffer = nullptr;
const Line* popup_page = nullptr;
int popup_rows = 0;

int popup_page_rows() {
  int page = modeflag ? term.last_row - 1 : term.last_row;
  return std::clamp(page, 1, std::max(image_rows, 1));
}

void render_popup_row(int row, const Line* lp) {
  if (row >= image_rows) return;
  VideoRow* vp = virtual_rows[row];
  vtmove(row, 0);
  taboff = 0;
  render_text(lp);
  vteeol();
  vp->want_fore = gfcolor;
  vp->want_back = gbcolor;
  vp->hl_start = NO_HL_START;
  vp->hl_end = NO_HL_END;
  vp->flags |= ROW_CHANGED;
}

// The pause after a page of the pop-up: a space asks for more; any other key ends the
// pop-up and is kept to run as the next command.
bool next_page(const Buffer* bp, const Line* page_start, int rows) {
  if (!popwait) return true;
  popup_buffer = bp;
  popup_page = page_start;
  popup_rows = rows;
  // Forgotten however the wait ends (an editor closed while it waits too), so that no
  // later redraw reaches for a freed page.
  struct Forget {
    ~Forget() { popup_buffer = nullptr; }
  } forget;
  int c = upcalls.tgetc();
  if (c == ' ') return true;
  upcalls.untgetc(c);
  return false;
}

}  // namespace

void show_popup_again() {
  if (popup_buffer == nullptr || tinyterm) return;
  int rows = std::min(popup_rows, popup_page_rows());
  const Line* lp = popup_page;
  for (int row = 0; row < rows; ++row, lp = lp->next) render_popup_row(row, lp);
  updupd(TRUE);
}

int vtinit() {
  term.op_open();
  term.op_keypad_on();
  term.op_reverse(0);
  image_rows = std::max(term.max_row, 0);
  image_cols = std::max(term.max_col, 0);
  virtual_rows = new_image(image_rows, image_cols, false);
  physical_rows = new_image(image_rows, image_cols, true);
  if (virtual_rows == nullptr || physical_rows == nullptr) {
    vtfree();
    std::fputs("Not enough memory for the screen\r\n", stderr);
    progexit(1);
  }
  return TRUE;
}

int vtgrow(int rows, int cols) {
  if (rows <= image_rows && cols <= image_cols) return TRUE;
  rows = std::max(rows, image_rows);
  cols = std::max(cols, image_cols);
  VideoRow** fresh_virtual = new_image(rows, cols, false);
  VideoRow** fresh_physical = new_image(rows, cols, true);
  if (fresh_virtual == nullptr || fresh_physical == nullptr) {
    release(fresh_virtual);
    release(fresh_physical);
    return FALSE;
  }
  vtfree();
  virtual_rows = fresh_virtual;
  physical_rows = fresh_physical;
  image_rows = rows;
  image_cols = cols;
  sgarbf = TRUE;
  return TRUE;
}

void vtfree() {
  release(virtual_rows);
  release(physical_rows);
  virtual_rows = physical_rows = nullptr;
  image_rows = image_cols = 0;
  match_window = nullptr;  // its window goes with the screens
  match_finder = nullptr;
}

void vttidy() {
  mlerase();
  movecursor(term.last_row, 0);
  term.op_flush();
  term.op_close();
  term.op_keypad_off();
}

VideoRow* virtual_row(int row) {
  return row >= 0 && row < image_rows ? virtual_rows[row] : nullptr;
}

void vtmove(int row, int col) {
  vtrow = row;
  vtcol = col;
}

// Renders one byte by the width rule: tabs to the next stop, control characters in caret
// form, high characters as "^!" and the rest when disphigh is on. A C1 control byte is
// never sent raw: many terminals would take it for the start of a control sequence.
void vtputc(int c) {
  if (vtrow < 0 || vtrow >= image_rows) return;
  c &= 0xFF;
  if (c == '\t' && tabsize > 0) {
    int stop = column_after(CharShape{FORM_TAB, 1, c, 0}, vtcol + taboff, tabsize) - taboff;
    // Only the spaces that land on the row are rendered one by one; the rest of a wide
    // tab is counted at once, so a huge tab size costs no more than a narrow one.
    if (vtcol < 0) vtcol = std::min(stop - 1, 0);
    do vtputc(' ');
    while (vtcol < stop && vtcol <= row_width());
    if (vtcol < stop) vtcol = stop;
    return;
  }
  int width = row_width();
  VideoRow* vp = virtual_rows[vtrow];
  if (vtcol >= width) {
    if (width > 0) put_dollar(vp, width - 1);
    if (vtcol < INT_MAX) ++vtcol;  // past a tab that saturated the column, the column stays
    return;
  }
  if (c >= 0x80 && (disphigh || utf8_text())) {
    char b = static_cast<char>(c);
    put_char(&b, 1, 0);  // "^!" and the rest, or under UTF-8 a stray byte's "\xNN"
    return;
  }
  if (c < 0x20 || c == 0x7F) {
    vtputc('^');
    vtputc(c ^ 0x40);
    return;
  }
  if (c >= 0x80 && c < 0xA0) c = '?';
  if (vtcol >= 0) set_cell(vp, vtcol, static_cast<char>(c), GLYPH_NONE, text_colour);
  ++vtcol;
}

void vtputs(const char* s) {
  int len = static_cast<int>(std::strlen(s));
  for (int i = 0; i < len;) i = put_char(s, len, i);
}

void vteeol() {
  if (vtrow < 0 || vtrow >= image_rows) return;
  int width = row_width();
  VideoRow* vp = virtual_rows[vtrow];
  for (int c = std::max(vtcol, 0); c < width; ++c) set_cell(vp, c, ' ', GLYPH_NONE);
  vtcol = std::max(vtcol, width);
}

int update(int force) {
  if (curwp == nullptr || virtual_rows == nullptr || tinyterm) return TRUE;
  if (!force && (typahead() || kbdmode == KBD_PLAY)) return TRUE;
  if (glyphs_need_reset(image_rows * image_cols)) forget_glyphs();

  for (Window* wp = wheadp; wp != nullptr; wp = wp->next) {
    if (wp->update_flags == 0) continue;
    reframe(wp);
    int flags = wp->update_flags;
    // An edit that colours other lines (a comment opened) shows there once the re-parse
    // is done, and that redraws every window.
    if ((flags & ~WIN_MODE) == WIN_EDIT)
      updone(wp);
    else if (flags & ~WIN_MOVE)
      updall(wp);
    if (flags & WIN_MODE) modeline(wp);
    wp->update_flags = 0;
    wp->target_row = 0;
  }

  bool extend = updpos();
  if (curwp->update_flags & WIN_HARD) updall(curwp);
  if (curwp->update_flags & WIN_MODE) modeline(curwp);
  curwp->update_flags = 0;
  // After the window's rows, so that a full re-render cannot undo the shift.
  if (extend) updext();

  update_hilite();
  upddex();
  if (sgarbf) {
    if (gflags & GF_NOREDRAW)
      sgarbf = FALSE;
    else
      updgar();
  } else {
    scroll_windows();
  }
  updupd(force);
  movecursor(currow, curcol - lbound);
  term.op_flush();
  return TRUE;
}

int upscreen(int f, int n) {
  update(TRUE);
  return TRUE;
}

void update_size() {
  const Screen* sp = first_screen;
  if (sp == nullptr) return;
  if (term.row_org != sp->row_org || term.col_org != sp->col_org || term.last_row != sp->last_row ||
      term.ncol != sp->ncol)
    sgarbf = TRUE;
  term.row_org = sp->row_org;
  term.col_org = sp->col_org;
  term.last_row = sp->last_row;
  term.ncol = sp->ncol;
}

int pop(Buffer* bp) {
  char rule[POPUP_RULE + 1];
  std::memset(rule, '-', POPUP_RULE);
  rule[POPUP_RULE] = '\0';
  addline(bp, rule);

  int page = popup_page_rows();
  int row = 0;
  bool waited_last = false;
  const Line* page_start = bp->first();
  for (const Line* lp = bp->first(); lp != bp->header; lp = lp->next) {
    waited_last = false;
    if (row == 0) page_start = lp;
    render_popup_row(row, lp);
    if (++row < page) continue;
    updupd(FALSE);
    mlwrite("--- more ---");
    term.op_flush();
    if (!next_page(bp, page_start, row)) {
      upwind();
      return TRUE;
    }
    row = 0;
    waited_last = true;
  }
  if (!waited_last) {
    updupd(FALSE);
    term.op_flush();
    next_page(bp, page_start, row);
  }
  upwind();
  return TRUE;
}

void show_matches(Window* wp, MatchFinder finder) {
  // The window that showed them may have gone since (a procedure deleted it, or an editor
  // was torn down): only a window still on a screen is redrawn.
  for_each_window([](Window* live) {
    if (live == match_window) live->update_flags |= WIN_HARD;
  });
  match_window = finder != nullptr ? wp : nullptr;
  match_finder = finder;
  if (match_window != nullptr) match_window->update_flags |= WIN_HARD;
}

bool matches_shown() { return match_finder != nullptr; }
