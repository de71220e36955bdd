// For the kill ring, region and undo tests: their commands bound to their default keys
// (until the default table holds them), the keys as typed bytes, and the text exactly as
// it would be written to a file.
#pragma once
#include <string>

#include "commands/buffercmds.h"
#include "commands/regioncmds.h"
#include "base/globals.h"
#include "support/editor_harness.h"
#include "dispatch/bindings.h"
#include "base/keycode.h"
#include "text/killring.h"
#include "text/line.h"
#include "text/undo.h"
#include "text/window.h"

namespace keys {

inline const std::string ESC = "\x1b";
inline const std::string CX = "\x18";
inline const std::string KILL_REGION = "\x17";   // ^W
inline const std::string YANK = "\x19";          // ^Y
inline const std::string UNDO = "\x1f";          // ^_
inline const std::string REDO = ESC + "\x1f";  // M-^_
inline const std::string KILL_LINE = "\x0b";     // ^K
inline const std::string SET_MARK = ESC + ".";
inline const std::string YANK_POP = ESC + "y";
inline const std::string COPY_REGION = ESC + "w";
inline const std::string NARROW = CX + "<";
inline const std::string WIDEN = CX + ">";
inline const std::string UPPER_REGION = CX + "\x15";  // ^X^U
inline const std::string LOWER_REGION = CX + "\x0c";  // ^X^L
inline const std::string CYCLE_RING = CX + "y";
inline const std::string LIST_UNDOS = CX + "u";
inline const std::string SAVE = CX + "\x13";  // ^X^S
inline const std::string INDENT_REGION = ESC + ")";
inline const std::string UNDENT_REGION = ESC + "(";

// The default keys of the commands under test. Call after the editor has booted.
inline void bind_defaults() {
  auto bind = EditorHarness::bind;
  bind(KEY_CTRL | 'W', killregion);
  bind(KEY_CTRL | 'Y', yank);
  bind(KEY_CTRL | '_', undo);
  bind(KEY_META | 'Y', yank_pop);
  bind(KEY_META | 'W', copyregion);
  bind(KEY_CTLX | '<', narrow);
  bind(KEY_CTLX | '>', widen);
  bind(KEY_CTLX | KEY_CTRL | 'U', upperregion);
  bind(KEY_CTLX | KEY_CTRL | 'L', lowerregion);
  bind(KEY_CTLX | 'Y', cycle_ring);
  bind(KEY_CTLX | 'U', undo_list);
  bind(KEY_META | KEY_CTRL | 'U', undo_delete);
  bind(KEY_META | KEY_CTRL | 'Y', clear_ring);
  bind(KEY_META | ')', indent_region);
  bind(KEY_META | '(', undent_region);
}

// Every line followed by '\n', so that an empty last line and no line differ.
inline std::string file_text(Line* first, Line* stop) {
  std::string text;
  for (Line* lp = first; lp != stop; lp = lp->next) {
    text.append(lp->text(), static_cast<std::size_t>(lp->used));
    text.push_back('\n');
  }
  return text;
}

inline std::string ring_text() { return file_text(curbp->first(), curbp->header); }

// The lines narrowing has cut off included, in their places.
inline std::string whole_text() {
  return file_text(curbp->narrow_top, nullptr) + ring_text() + file_text(curbp->narrow_bottom, nullptr);
}

inline std::string killed(int slot = kill_index) {
  std::string text;
  for_each_killed(slot, [&](int c) { text.push_back(static_cast<char>(c)); });
  return text;
}

// Mark 0 at line `line` (from 0; the header after the last line) and `offset`.
inline void mark_at(int line, int offset) {
  Line* lp = curbp->first();
  while (line-- > 0 && lp != curbp->header) lp = lp->next;
  curwp->mark_line[0] = lp;
  curwp->mark_offset[0] = offset;
}

}  // namespace keys
