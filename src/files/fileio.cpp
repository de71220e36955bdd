// The one reader and writer of text files. Lines are found with large block reads and
// memchr, and the line buffer grows geometrically, so a line costs time in proportion to
// its length. Writing gathers lines in a block of its own and hands it to the system in
// large pieces, all through write_all.
#include "files/fileio.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/globals.h"
#include "base/status.h"
#include "display/message.h"
#include "files/crypt.h"
#include "text/memory.h"

namespace {

constexpr std::size_t BLOCK = FBLOCK;

struct Reader {
  std::FILE* ffp = nullptr;
  char* fline = nullptr;  // from room; NUL-terminated after each line
  int flen = 0;           // its capacity
  bool eof_pending = false;
  bool ended = false;     // the line last read was ended by LF
  char block[BLOCK];      // bytes read from the file, not yet handed out
  char* text = nullptr;        // the line last read: in the block or in fline
  std::size_t pos = 0;
  std::size_t end = 0;
  FileIdentity identity{};     // taken at the open; its hash grows block by block
};

Reader reader;

struct Writer {
  int fd = -1;
  bool failed = false;  // a write was refused: the rest is not attempted
  bool durable = false;  // to be synced when written: the disk may start at once
  off_t written = 0;     // bytes handed to the system
  off_t started = 0;     // ... of which the disk has been asked to write
  char block[BLOCK];
  std::size_t used = 0;
};

Writer writer;

long fault_after = 0;  // bytes still allowed before the injected fault
int fault_err = 0;

constexpr off_t WRITEBACK_STEP = off_t{8} << 20;

// A file that will be synced has its disk writes started every few megabytes, so that
// the disk works while the rest is written and the final sync finds little left to do.
void start_writeback() {
#ifdef SYNC_FILE_RANGE_WRITE
  if (!writer.durable || writer.written - writer.started < WRITEBACK_STEP) return;
  sync_file_range(writer.fd, writer.started, writer.written - writer.started, SYNC_FILE_RANGE_WRITE);
  writer.started = writer.written;
#endif
}

// Hands bytes to the system; false after a refusal (reported once).
bool emit(const char* data, std::size_t count) {
  if (!write_all(writer.fd, data, static_cast<long>(count))) {
    writer.failed = true;
    mlwrite("Write I/O error");
    return false;
  }
  writer.written += static_cast<off_t>(count);
  start_writeback();
  return true;
}

bool flush_block() {
  if (writer.failed) return false;
  bool ok = emit(writer.block, writer.used);
  writer.used = 0;
  return ok;
}

bool put_bytes(const char* data, std::size_t count) {
  if (writer.used + count > BLOCK) {
    if (!flush_block()) return false;
    if (count > BLOCK) return emit(data, count);  // a long line goes out directly, without a copy
  }
  std::memcpy(writer.block + writer.used, data, count);
  writer.used += count;
  return true;
}

// Enciphered text is copied into the block and enciphered there, block by block: the
// buffer's own text stays as it is.
bool put_enciphered(const char* data, std::size_t count) {
  while (count > 0) {
    if (writer.used == BLOCK && !flush_block()) return false;
    std::size_t piece = count < BLOCK - writer.used ? count : BLOCK - writer.used;
    char* at = writer.block + writer.used;
    std::memcpy(at, data, piece);
    ecrypt(at, static_cast<long>(piece));
    writer.used += piece;
    data += piece;
    count -= piece;
  }
  return true;
}

int open_writer(const char* fn, int flags, mode_t perms, bool durable) {
  int fd = open(fn, flags | O_CLOEXEC, perms);
  if (fd < 0) return -1;
  writer.fd = fd;
  writer.failed = false;
  writer.durable = durable;
  writer.written = writer.started = 0;
  writer.used = 0;
  return fd;
}

int close_writer() {
  bool ok = flush_block();
  int closed = close(writer.fd);
  writer.fd = -1;
  if (!ok) return FIO_ERROR;
  if (closed != 0) {
    mlwrite("Error closing file");
    return FIO_ERROR;
  }
  return FIO_OK;
}

void drop_line_buffer() {
  if (reader.text == reader.fline) reader.text = nullptr;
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
  reader.identity.text_hash = hash_bytes(reader.identity.text_hash, reader.block, static_cast<long>(reader.end));
  return reader.end > 0;
}

// Most lines lie whole in the block: they are handed out where they are, terminated in
// place of their line end, without a copy. false when the block holds no whole line.
bool line_in_block(int* nbytes) {
  if (reader.pos >= reader.end) return false;
  char* from = reader.block + reader.pos;
  const void* lf = std::memchr(from, '\n', reader.end - reader.pos);
  if (lf == nullptr) return false;
  long take = static_cast<const char*>(lf) - from;
  reader.pos += static_cast<std::size_t>(take) + 1;
  from[take] = '\0';
  reader.ended = true;
  reader.text = from;
  *nbytes = static_cast<int>(take);
  return true;
}

// A line that crosses the end of the block is gathered in the line buffer.
int gather_line(int* nbytes) {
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

  if (!got_lf) {
    if (std::ferror(reader.ffp)) {
      mlwrite("File read error");
      return FIO_ERROR;
    }
    if (stored == 0) return FIO_EOF;
    reader.eof_pending = true;
  }
  reader.fline[stored] = '\0';
  reader.text = reader.fline;
  reader.ended = got_lf;
  *nbytes = static_cast<int>(stored);
  return FIO_OK;
}

}  // namespace

int ffropen(const char* fn) {
  std::FILE* fp = std::fopen(fn, "r");
  if (fp == nullptr) return FIO_NOFILE;
  std::setvbuf(fp, nullptr, _IONBF, 0);  // the block above is the buffer: no second copy
  reader.ffp = fp;
  reader.pos = reader.end = 0;
  reader.eof_pending = false;
  reader.identity = identify_open_file(fileno(fp));
  reader.identity.text_hash = hash_start;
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
  int status = line_in_block(nbytes) ? FIO_OK : gather_line(nbytes);
  if (status == FIO_OK && cryptflag) ecrypt(reader.text, *nbytes);
  return status;
}

FileIdentity ffidentity() { return reader.identity; }

const char* fline() { return reader.text != nullptr ? reader.text : ""; }

bool fline_ended() { return reader.ended; }

int flinesize() { return reader.flen; }

int ffclose() {
  cryptflag = FALSE;  // the cipher belongs to the file just closed, not to the next one
  drop_line_buffer();
  if (writer.fd >= 0) return close_writer();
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

int ffwopen(const char* fn, const char* mode) {
  int flags = O_WRONLY | O_CREAT | (mode[0] == 'a' ? O_APPEND : O_TRUNC);
  if (open_writer(fn, flags, 0666, false) >= 0) return FIO_OK;
  mlwrite("Cannot open file for writing");
  return FIO_ERROR;
}

int ffwcreate(const char* fn) {
  if (open_writer(fn, O_WRONLY | O_CREAT | O_EXCL, 0600, true) >= 0) return FIO_OK;
  if (errno == EEXIST) return FIO_NOFILE;
  mlwrite("Cannot open file for writing");
  return FIO_ERROR;
}

int ffputline(const char* text, int nbytes, std::string_view line_end, bool ended) {
  if (writer.fd < 0) return FIO_ERROR;
  bool ok = cryptflag ? put_enciphered(text, static_cast<std::size_t>(nbytes))
                      : put_bytes(text, static_cast<std::size_t>(nbytes));
  if (lterm[0] != '\0') line_end = lterm;
  ok = ok && (!ended || put_bytes(line_end.data(), line_end.size()));
  return ok ? FIO_OK : FIO_ERROR;
}

int ffsync() {
  if (writer.fd < 0 || !flush_block()) return FIO_ERROR;
  if (fsync(writer.fd) != 0) {
    writer.failed = true;
    mlwrite("Write I/O error");
    return FIO_ERROR;
  }
  return FIO_OK;
}

int ffwfd() { return writer.fd; }

bool write_all(int fd, const char* data, long count) {
  while (count > 0) {
    long piece = count;
    if (fault_err != 0) {
      if (fault_after <= 0) {
        errno = fault_err;
        return false;
      }
      if (piece > fault_after) piece = fault_after;  // up to the fault, then refused
    }
    ssize_t done = write(fd, data, static_cast<std::size_t>(piece));
    if (done < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (fault_err != 0) fault_after -= done;
    data += done;
    count -= done;
  }
  return true;
}

void inject_write_fault(long after_bytes, int err) {
  fault_after = after_bytes;
  fault_err = err;
}
