// Taking a new terminal size: every screen is fitted to it and the terminal redrawn,
// with the message or prompt that was showing. A size too small to draw keeps the
// layout and shows only a short note until the terminal grows again.
#include "core/resize.h"

#include "base/bounded.h"
#include "base/globals.h"
#include "display/display.h"
#include "display/message.h"
#include "input/prompt.h"
#include "platform/resize.h"
#include "platform/terminal.h"
#include "windows/wincmds.h"

namespace {

constexpr int MIN_ROWS = 4;   // the smallest terminal accepted at start-up
constexpr int MIN_COLS = 10;  // the narrowest screen change-screen-width accepts
constexpr char TOO_SMALL[] = "[Terminal too small]";

void show_too_small(int cols) {
  tinyterm = TRUE;
  term.op_set_fore(gfcolor);
  term.op_set_back(gbcolor);
  term.op_move(0, 0);
  term.op_erase_page();
  for (int i = 0; TOO_SMALL[i] != '\0' && i < cols - 1; ++i) term.op_putc(TOO_SMALL[i]);
  term.op_flush();
}

}  // namespace

void fit_to_terminal() {
  int rows = 0, cols = 0;
  if (virtual_rows == nullptr || !terminal_size(rows, cols)) return;
  // A prompt's cursor goes back to its column on the message line. While the terminal
  // is too small the message line's cursor goes on there unseen.
  int prompt_col = ttrow == term.last_row ? ttcol : -1;
  if (rows < MIN_ROWS || cols < MIN_COLS || vtgrow(rows - 1, cols) != TRUE) {
    show_too_small(cols);
    if (prompt_col < 0) ttrow = ttcol = 1000;
    return;
  }
  ttrow = ttcol = 1000;  // the terminal may have moved the cursor anywhere
  ShownLine message = mlshown();  // the redraw clears the line
  tinyterm = FALSE;
  term.max_row = rows - 1;
  term.max_col = cols;
  fit_screens(rows, cols);
  sgarbf = TRUE;
  update(TRUE);
  show_popup_again();
  mlredraw(message, prompt_col);
  if (prompt_col < 0) update(FALSE);  // the cursor back in its window
}
