#include "commands/paste.h"

#include "base/globals.h"
#include "text/line.h"
#include "text/undo.h"

std::string paste_lines(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    out.push_back(c == '\n' ? '\r' : c);
  }
  return out;
}

int insert_paste(std::string_view text) {
  if (curbp->modes & MODE_VIEW) return rdonly();
  std::string lines = paste_lines(text);
  // Boundaries on both sides: typing before or after it is a step of its own.
  undo_insert(UNDO_CMND, 0, 0);
  int status = linstr(lines.data(), static_cast<long>(lines.size()));
  undo_insert(UNDO_CMND, 0, 0);
  return status;
}
