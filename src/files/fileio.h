// Reading and writing text files line by line.
#pragma once
#include <string_view>

#include "platform/fileidentity.h"

enum FioStatus { FIO_OK = 0, FIO_NOFILE, FIO_EOF, FIO_ERROR, FIO_NOMEM };

inline constexpr int FLINE_START = 128;  // the line buffer's size between long lines
inline constexpr int FBLOCK = 64 * 1024;  // bytes read from a file at once

int ffropen(const char* fn);
// The line is in fline()[0, *nbytes), NUL-terminated; deciphered while cryptflag is set.
// Only LF ends a line: every other byte, CR included, is the line's own.
int ffgetline(int* nbytes);
const char* fline();         // valid until the next read
bool fline_ended();          // the line last read was ended by LF (false: the file's last)
// The line buffer's capacity. It holds only the lines that cross the end of a block read
// from the file (FBLOCK bytes); the others are handed out from the block itself.
int flinesize();
// The file being read as it was when opened, with the hash of the bytes read from it so
// far: after the last line, the hash of the whole file.
FileIdentity ffidentity();
int ffclose();               // closes the file being read or written; clears cryptflag
int fexist(const char* fname);

// The line-end form of a file, tallied line by line as it is read: CR LF when every line
// ended by LF has a CR before it, and whether the last line has a line end at all.
struct LineEnds {
  long ended = 0;         // lines ended by LF
  long crlf = 0;          // ... of which by CR LF
  bool final_end = true;  // an empty file has no last line to lack one

  void note(const char* text, int nbytes, bool lf) {
    final_end = lf;
    if (!lf) return;
    ++ended;
    if (nbytes > 0 && text[nbytes - 1] == '\r') ++crlf;
  }
  bool is_crlf() const { return ended > 0 && crlf == ended; }
};

// Writing: mode "w" replaces the file, "a" appends to it.
int ffwopen(const char* fn, const char* mode);
// Creates a file that must not exist yet, readable and writable by the owner only:
// FIO_NOFILE (no message) when the name is taken, FIO_ERROR with a message otherwise.
// Meant to be synced when written, its disk writes begin while it is being written.
int ffwcreate(const char* fn);
// The text (enciphered while cryptflag is set) and, when `ended`, the line terminator:
// `lterm` when it is set, else `line_end`.
int ffputline(const char* text, int nbytes, std::string_view line_end = "\n", bool ended = true);
int ffsync();   // writes out what is buffered and waits until it is on the disk
int ffwfd();    // descriptor of the file being written, -1 when none

// The one place every byte written to a file passes; loops over short writes.
// false with errno set when the system refused.
bool write_all(int fd, const char* data, long count);

// Test seam: the write that would take the total of bytes written past `after_bytes`
// fails with the error `err` (ENOSPC for a full disk); an `err` of 0 switches it off.
void inject_write_fault(long after_bytes, int err);
