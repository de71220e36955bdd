// Changes to a buffer's text as higher rooms follow them (the crash journal, the syntax
// tree): each change is told once, to every listener, and each takes what it needs. The
// text is seen as a run of bytes in which every line, the last too, ends with one line
// break. A change of bytes is told just before it is made, while the ring still holds the
// text it applies to; the added bytes come with it.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "text/line.h"

enum class Edit : uint8_t {
  // Before, told by byte place: `removed` bytes at `offset` of lp, and then its line break
  // when removed_break, give way to `added` bytes followed by a line break when added_break.
  inserting,    // added bytes at offset; lp is the header for a new last line (added_break)
  overwriting,  // as many bytes written over as added
  deleting,     // removed bytes of lp
  breaking,     // lp splits at offset
  joining,      // lp joins the next line at its end
  removing,     // the empty last line lp goes
  appending,    // a line added at the end while the buffer is built (lp is the header)
  // After, told by line:
  lines_added,  // whole lines from lp on, of `chars` bytes with a line end each, are new
  replaced,     // the whole text changed in a way not told line by line
  relinked,     // many lines moved at once: the text is to be read anew
  cleared,      // the buffer was emptied
  unchanged,    // the buffer is unchanged again: saved, read afresh, emptied or deleted
  // Lines leaving or swapping places in a ring, whatever the change:
  unlinking,    // lp leaves its ring (bp is null when not known)
  line_moved,   // `fresh` takes lp's place in the ring
};

struct TextChange {
  Edit kind = Edit::replaced;
  Line* lp = nullptr;
  int offset = 0;
  int removed = 0;
  bool removed_break = false;
  int added = 0;
  bool added_break = false;
  // The added bytes: `pattern` bytes from `bytes` repeated (n copies of one character
  // are told without making them).
  const char* bytes = nullptr;
  int pattern = 0;
  Line* fresh = nullptr;  // line_moved
  int64_t chars = 0;      // lines_added
};

// Told of byte place: the edits a tree of the text must be told of.
inline bool changes_bytes(Edit kind) { return kind <= Edit::appending; }

// n bytes at dest: `pattern` bytes from bytes, repeated.
inline void fill_repeated(char* dest, int n, const char* bytes, int pattern) {
  if (pattern >= n)
    std::memcpy(dest, bytes, static_cast<std::size_t>(n));
  else if (pattern == 1)
    std::memset(dest, static_cast<unsigned char>(bytes[0]), static_cast<std::size_t>(n));
  else
    for (int i = 0; i < n; ++i) dest[i] = bytes[i % pattern];
}

const char* repeated_bytes(const TextChange& change, std::string& scratch);
// The added bytes of a change, made in scratch only when a pattern repeats.
inline const char* added_bytes(const TextChange& change, std::string& scratch) {
  return change.pattern >= change.added ? change.bytes : repeated_bytes(change, scratch);
}

using TextListener = void (*)(Buffer* bp, const TextChange& change);

// A small fixed table: installing one twice keeps one; removing one not there is nothing.
void listen_to_text(TextListener listener);
void stop_listening_to_text(TextListener listener);

// The table, read here so that a change costs no call beyond the listeners'.
struct TextListeners {
  std::array<TextListener, 4> entries{};  // the journal and the syntax tree, with room to spare
  int count = 0;
};
extern TextListeners text_listeners;

inline void report_change(Buffer* bp, const TextChange& change) {
  for (int i = 0; i < text_listeners.count; ++i) text_listeners.entries[static_cast<std::size_t>(i)](bp, change);
}

// Many lines of bp moved at once (read, inserted, narrowed or widened): its remembered line
// number and every listener start again.
void lines_relinked(Buffer* bp);
// Clears the buffer's changed flag and tells the listeners: the one way it is cleared.
void mark_unchanged(Buffer* bp);
