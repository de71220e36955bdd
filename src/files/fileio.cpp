// The one reader of text files. Lines are found with large block reads and memchr, and the
// line buffer grows geometrically, so a line costs time in proportion to its length.
#include "files/fileio.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/status.h"
#include "display/message.h"
#include "text/memory.h"

namespace {

constexpr std::size_t BLOCK = 64 * 1024;

struct Reader {
  std::FILE* ffp = nullptr;
  char* fline = nullptr;  // from room; NUL-terminated after each line
  int flen = 0;           // its capacity
  bool eof_pending = false;
  char block[BLOCK];      // bytes read from the file, not yet handed out
  std::size_t pos = 0;
  std::size_t end = 0;
};

Reader reader;

void drop_line_buffer() {
  release(reader.fline);
  reader.fline = nullptr;
  reader.flen = 0;
}

// Makes room for `want` bytes in the line buffer by doubling it; FALSE when memory ran out.
bool grow_line_buffer(long want) {
  long size = reader.flen;
  while (size < want) size *= 2;
  if (size == reader.flen) return true;
  auto* bigger = static_cast<char*>(reroom(reader.fline, static_cast<std::size_t>(size)));
  if (bigger == nullptr) return false;
  reader.fline = bigger;
  reader.flen = static_cast<int>(size);
  return true;
}

// Refills the block; FALSE at the end of the file or on an error.
bool refill() {
  reader.pos = 0;
  reader.end = std::fread(reader.block, 1, BLOCK, reader.ffp);
  return reader.end > 0;
}

}  // namespace

int ffropen(const char* fn) {
  std::FILE* fp = std::fopen(fn, "r");
  if (fp == nullptr) return FIO_NOFILE;
  std::setvbuf(fp, nullptr, _IONBF, 0);  // the block above is the buffer: no second copy
  reader.ffp = fp;
  reader.pos = reader.end = 0;
  reader.eof_pending = false;
  return FIO_OK;
}

int ffgetline(int* nbytes) {
  *nbytes = 0;
  if (reader.eof_pending || reader.ffp == nullptr) return FIO_EOF;
  if (reader.flen > FLINE_START) drop_line_buffer();
  if (reader.fline == nullptr) {
    reader.fline = static_cast<char*>(room(FLINE_START));
    if (reader.fline == nullptr) return FIO_NOMEM;
    reader.flen = FLINE_START;
  }

  long stored = 0;
  bool got_lf = false;
  while (!got_lf) {
    if (reader.pos == reader.end && !refill()) break;
    const char* from = reader.block + reader.pos;
    std::size_t avail = reader.end - reader.pos;
    const void* lf = std::memchr(from, '\n', avail);
    std::size_t take = lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - from) : avail;
    if (stored + static_cast<long>(take) + 1 > INT32_MAX) {
      mlwrite("File read error");  // a line longer than a line can hold
      return FIO_ERROR;
    }
    if (!grow_line_buffer(stored + static_cast<long>(take) + 1)) return FIO_NOMEM;
    std::memcpy(reader.fline + stored, from, take);
    stored += static_cast<long>(take);
    reader.pos += take;
    if (lf != nullptr) {
      ++reader.pos;
      got_lf = true;
    }
  }

  long length = stored;
  while (length > 0 && reader.fline[length - 1] == '\r') --length;
  if (!got_lf) {
    if (std::ferror(reader.ffp)) {
      mlwrite("File read error");
      return FIO_ERROR;
    }
    if (stored == 0) return FIO_EOF;
    reader.eof_pending = true;
  }
  reader.fline[length] = '\0';
  *nbytes = static_cast<int>(length);
  return FIO_OK;
}

const char* fline() { return reader.fline != nullptr ? reader.fline : ""; }

int flinesize() { return reader.flen; }

int ffclose() {
  drop_line_buffer();
  if (reader.ffp == nullptr) return FIO_OK;
  int failed = std::fclose(reader.ffp);
  reader.ffp = nullptr;
  if (failed != 0) {
    mlwrite("Error closing file");
    return FIO_ERROR;
  }
  return FIO_OK;
}

int fexist(const char* fname) {
  std::FILE* fp = std::fopen(fname, "r");
  if (fp == nullptr) return FALSE;
  std::fclose(fp);
  return TRUE;
}
