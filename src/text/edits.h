// Changes to a buffer's text as a higher room may follow them: the text as a run of bytes
// in which every line, the last too, ends with one line break. A change is reported just
// before it is made, while the ring still holds the text it applies to.
#pragma once
#include "text/line.h"

// `removed` bytes at `offset` of lp, and then its line break when removed_break, give way
// to `added` bytes followed by a line break when added_break. lp is the header for text
// added at the end of the buffer.
struct TextChange {
  Line* lp;
  int offset;
  int removed;
  bool removed_break;
  int added;
  bool added_break;
};

struct TextListener {
  void (*changing)(Buffer* bp, const TextChange& change);
  void (*unlinking)(Buffer* bp, Line* lp);  // bp is null when not known
  void (*replaced)(Buffer* bp, Line* old, Line* fresh);
  // Many lines moved at once: the text is to be read anew. cleared: the buffer was
  // emptied, so what was chosen for its old text no longer holds.
  void (*relinked)(Buffer* bp, bool cleared);
};

// Every member null until a listener is installed.
extern TextListener text_listener;

void report_change(Buffer* bp, const TextChange& change);
// Many lines of bp moved at once (read, inserted, narrowed or widened): its remembered line
// number and every listener start again.
void lines_relinked(Buffer* bp);
