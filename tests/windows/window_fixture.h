// Shared by the window, screen and mouse tests.
#pragma once
#include <string>

#include "base/globals.h"
#include "platform/terminal.h"

namespace window_test {

// "0:10* 11:10": top_row:text_rows of each window from the top, "*" after the current one;
// of the current screen unless another screen's windows are named.
inline std::string layout(Window* head = wheadp, const Window* current = curwp) {
  std::string text;
  for (Window* wp = head; wp != nullptr; wp = wp->next) {
    if (!text.empty()) text += ' ';
    text += std::to_string(wp->top_row) + ':' + std::to_string(wp->text_rows);
    if (wp == current) text += '*';
  }
  return text;
}

// The terminal record outlives the editor: puts back what the screen commands change in
// it beyond the size, which the next editor sets again.
class TermGeometry {
 public:
  TermGeometry() : saved_(term) {}
  ~TermGeometry() {
    term.ext_margin = saved_.ext_margin;
    term.ext_jump = saved_.ext_jump;
    term.row_org = saved_.row_org;
    term.col_org = saved_.col_org;
  }
  TermGeometry(const TermGeometry&) = delete;
  TermGeometry& operator=(const TermGeometry&) = delete;

 private:
  Terminal saved_;
};

}  // namespace window_test
