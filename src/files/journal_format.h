// The crash journal's bytes: a header naming the file the text started from, then
// records of changes to the text's lines, each with a checksum chained to the one before
// it, and a flush record closing what each flush wrote. No editor state.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fileidentity.h"

inline constexpr uint32_t JOURNAL_VERSION = 1;

struct JournalHeader {
  uint32_t version = JOURNAL_VERSION;
  int64_t pid = 0;
  int64_t started = 0;      // seconds since the epoch
  bool enciphered = false;  // the records (not this header) went through the file cipher
  FileIdentity identity{};  // the file as it was when the journal began
  std::string file_name;    // absolute
};

// The text as the records see it: its lines without line ends. Position (l, o) is offset
// o of line l, counted from 1; line count + 1 is the place after the last line.
using JournalLines = std::vector<std::string>;

enum JournalOp : uint8_t {
  JOP_INSERT = 'i',     // bytes into line l at o
  JOP_DELETE = 'd',     // n bytes of line l from o
  JOP_OVERWRITE = 'o',  // bytes over line l from o
  JOP_BREAK = 'b',      // line l split at o (l may be the place after the last line)
  JOP_JOIN = 'j',       // line l and the next become one
  JOP_REMOVE = 'r',     // the empty line l goes
  JOP_LINES = 'l',      // whole lines put before line l
  JOP_SNAPSHOT = 's',   // the whole text, replacing what came before
  JOP_FLUSH = 'f',      // the end of one flush, with its time
};

// Appends encoded records to a string; the chain carries each checksum into the next.
class JournalEncoder {
 public:
  // The header, and the chain started from its checksum.
  void header(std::string& out, const JournalHeader& header);
  void bytes(std::string& out, JournalOp op, int32_t line, int32_t offset, const char* data, int32_t len);
  void count(std::string& out, JournalOp op, int32_t line, int32_t offset, int32_t n);  // DELETE, BREAK, JOIN, REMOVE
  void flush(std::string& out, int64_t when);
  // LINES and SNAPSHOT: begin, one add per line, end.
  void begin_lines(std::string& out, JournalOp op, int32_t line);
  void add_line(std::string& out, const char* text, int32_t len);
  void end_lines(std::string& out);

 private:
  std::size_t start(std::string& out, JournalOp op, int32_t line, int32_t offset, int32_t len);
  void finish(std::string& out, std::size_t start);
  uint64_t chain_ = 0;
  std::size_t open_ = 0;     // start of the LINES or SNAPSHOT record being written
  int32_t open_lines_ = 0;
};

enum JournalStatus {
  JOURNAL_OK,
  JOURNAL_NOT_ONE,        // no journal header at all
  JOURNAL_OTHER_VERSION,
  JOURNAL_DAMAGED,        // a checksum, an operation or a position that does not fit
  JOURNAL_TRUNCATED,      // ends inside a record, or after records no flush closed
};
const char* journal_status_text(JournalStatus status);  // "damaged", ...

// The header at the start of bytes; *body is where the records begin.
JournalStatus read_journal_header(std::string_view bytes, JournalHeader* header, std::size_t* body);

// Whether the first record after the header is a snapshot (the text does not depend on
// the file the journal began from).
bool journal_starts_whole(std::string_view bytes, std::size_t body);

// Applies every record after the header to lines. The bytes must end with a flush;
// *flushed gets the last flush's time. On any status but OK, lines are left half-done.
JournalStatus replay_journal(std::string_view bytes, std::size_t body, JournalLines& lines, int64_t* flushed);
