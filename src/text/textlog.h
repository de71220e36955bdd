// The changes the text primitives make, told to one listener above the text store (the
// crash journal). Each call names the current buffer and a line of it; an unset entry
// costs a test of a pointer.
#pragma once
#include <cstdint>

#include "base/globals.h"
#include "text/line.h"

struct TextLog {
  // After: n bytes are now in lp from offset on, inserted or written over others.
  void (*inserted)(Buffer* bp, Line* lp, int32_t offset, int32_t n);
  void (*overwritten)(Buffer* bp, Line* lp, int32_t offset, int32_t n);
  // Before: n bytes of lp from offset on go.
  void (*deleting)(Buffer* bp, Line* lp, int32_t offset, int32_t n);
  // Before: lp (the header too) splits at offset; lp joins the next line; the empty lp goes.
  void (*breaking)(Buffer* bp, Line* lp, int32_t offset);
  void (*joining)(Buffer* bp, Line* lp);
  void (*removing)(Buffer* bp, Line* lp);
  // After: whole lines from first on, of chars bytes with a line end each, are new.
  void (*lines_added)(Buffer* bp, Line* first, int64_t chars);
  // The whole text changed in a way not told line by line.
  void (*replaced)(Buffer* bp);
  // The buffer is unchanged again: saved, read afresh, emptied or deleted.
  void (*unchanged)(Buffer* bp);
};
extern TextLog text_log;

// Clears the buffer's changed flag and tells the listener: the one way it is cleared.
void mark_unchanged(Buffer* bp);

// Calls the entry when it is set, for the current buffer.
template <typename Entry, typename... Args>
inline void tell(Entry entry, Args... args) {
  if (entry != nullptr) entry(curbp, args...);
}
