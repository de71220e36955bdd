// Lines and buffers: the ring of lines every buffer holds, and the primitives through
// which every change to text passes.
#pragma once
#include <cstdint>

#include "base/limits.h"
#include "base/status.h"
#include "platform/fileidentity.h"

inline constexpr int MARK_COUNT = 16;
inline constexpr int LINE_BLOCK = 16;  // a grown line gets room rounded up to this

// One heap block: this head followed by `size` characters. No terminator and no line
// end is stored. Sizes are 32-bit so that lines longer than 32,767 characters are safe.
// Packed, so that lines read from a file lie one after another with no padding between
// them: on a file of short lines the padding would cost a tenth of its memory.
struct __attribute__((packed)) Line {
  Line* next;
  Line* prev;
  int32_t size;
  int32_t used;

  char* text() { return reinterpret_cast<char*>(this + 1); }
  const char* text() const { return reinterpret_cast<const char*>(this + 1); }
  int at(int i) const { return static_cast<unsigned char>(text()[i]); }
  void put(int i, int c) { text()[i] = static_cast<char>(c); }
  int length() const { return used; }
};

struct Param;       // a stored procedure's parameter name (macro language)
struct UndoRecord;  // text/undo.h

inline constexpr int BUF_INVISIBLE = 0x01;
inline constexpr int BUF_CHANGED = 0x02;
inline constexpr int BUF_TRUNCATED = 0x04;
inline constexpr int BUF_NARROWED = 0x08;

// Mode bits in the order of the mode-name table.
inline constexpr int MODE_WRAP = 0x001;
inline constexpr int MODE_CMODE = 0x002;
inline constexpr int MODE_SPELL = 0x004;
inline constexpr int MODE_EXACT = 0x008;
inline constexpr int MODE_VIEW = 0x010;
inline constexpr int MODE_OVER = 0x020;
inline constexpr int MODE_MAGIC = 0x040;
inline constexpr int MODE_CRYPT = 0x080;
inline constexpr int MODE_ASAVE = 0x100;
inline constexpr int MODE_REP = 0x200;
inline constexpr int MODE_ABBREV = 0x400;
inline constexpr int NUM_MODES = 11;
extern const char* const modename[NUM_MODES];  // "WRAP" ... "ABBREV"
extern const char modecode[];                  // "WCSEVOMYARB"

inline constexpr int NLINEEND = 8;  // a buffer's line terminator: 7 bytes and the NUL

struct Buffer {
  Buffer* next;
  Line* dot_line;
  int32_t dot_offset;
  Line* mark_line[MARK_COUNT];
  int32_t mark_offset[MARK_COUNT];
  int32_t first_column;
  Line* header;
  Line* narrow_top;
  Line* narrow_bottom;
  bool active;
  uint8_t window_count;
  int8_t exec_count;
  uint8_t flags;
  int32_t modes;
  char file_name[NFILEN];
  char name[NBUFN];
  char crypt_key[NKEYLEN];
  // The line-end form of the file read, so that it is written back as it was: the
  // terminator written after each line unless $lterm is set, and whether the last line
  // had one.
  char line_end[NLINEEND];
  bool final_line_end;
  int32_t param_count;
  Param* param_names;
  UndoRecord* undo_list;
  int32_t undo_count;
  UndoRecord* redo_list;   // what undo took back, the next to redo first
  int32_t redo_count;
  UndoRecord* saved_mark;  // where the text stood at its last read or save (text/undo.h)
  int32_t last_access;
  Line* numbered_line;  // a line whose number is known (text/linenum.h), or null
  int32_t numbered_at;  // its number
  FileIdentity disk_identity;  // the file as last read or written (platform/fileidentity.h)
  int64_t disk_confirmed_ns;   // when disk_identity was taken or last found true

  Line* first() const { return header->next; }
  Line* last() const { return header->prev; }
};

// Allocation and the ring.
Line* lalloc(int n);  // size = used = n, links unset; "%%Out of memory" on failure
void lfree(Line* lp); // re-points windows and saved points/marks, unlinks and frees
// A line of exactly n characters packed with others (lines read from files): it cannot
// grow in place, as its size is its length. Freed with release like every line.
Line* lalloc_bulk(int n);

// Primitives at the point of the current window (curwp, curbp).
int rdonly();  // refusal of a text change in VIEW mode
void lchange(int flag);
int linsert(int n, int c);
int linstr(const char* s);
int linstr(const char* s, long len);  // text that may hold NUL bytes; CR is a line break
int linsert_bytes(const char* s, int n);  // n bytes as they are (NUL, CR) with one insertion
int linsert_char(int n, const char* bytes, int len);  // n copies of one character's bytes
// The point never stops inside a character: when an edit has put it there (typing before
// a combining mark joins them, a join of lines, an undo) it goes to that character's end.
void point_to_character_boundary();
int lnewline();
int lowrite(int c);
int lowrite_char(const char* bytes, int len);  // one character over the one at the point
int lover(const char* s);
// Bytes that n characters take forward from (lp, offset) of the current buffer, a line
// end counting one; characters beyond the buffer's end count one each, so that a
// deletion past the end still fails as it would byte by byte.
long char_bytes_forward(const Line* lp, int offset, long n);
// Display column of offset pos in lp by the tab rule of the settings; with indent_only
// the sum stops at the first character that is not a space or a tab.
int column_of(const Line* lp, int pos, bool indent_only);
int ldelete(long n, int kflag);
int ldelnewline();
// Changes the case of the character at offset of lp (change_case_text), one REPC record
// for each byte changed so that undo puts back exactly those; moves the point there.
// Returns the offset after what it looked at (a code point, or one byte).
int change_case_at(Line* lp, int offset, bool upper);
char* getctext(char* dest);  // dest of 128 bytes
int addline(Buffer* bp, const char* s);
int addline(Buffer* bp, const char* s, int len);  // text that may hold NUL bytes
