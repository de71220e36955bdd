/*
 * Encodes edits to a text as bytes and plays such bytes back onto a list of lines. JournalEncoder
 * appends a header and then records to a string; its running checksum starts from the header and
 * passes from record to record, so records must be encoded in the order they are to be replayed.
 * For reading, read_journal_header checks the header and yields the offset of the first record.
 * From there replay_journal verifies each record against the chain and hands text changes to
 * apply, while flush records only decide whether the replay counts as complete.
 */
#include "files/journal_format.h"

#include <cstring>

namespace {

constexpr char MAGIC[8] = {'Q', 'J', 'O', 'U', 'R', 'N', 'A', 'L'};
constexpr std::size_t CHECK = sizeof(uint64_t);
// op, line, offset, count, payload length
constexpr std::size_t RECORD_HEAD = 1 + 4 * sizeof(int32_t);

// Copies the value's bytes in the machine's own order. The width of T is part of the format, so
// callers cast bools and sizes to a fixed type, and the Reader must get the same types in the same
// order.
template <typename T>
void put(std::string& out, T value) {
  char raw[sizeof value];
  std::memcpy(raw, &value, sizeof value);
  out.append(raw, sizeof value);
}

template <typename T>
void put_at(std::string& out, std::size_t at, T value) {
  std::memcpy(out.data() + at, &value, sizeof value);
}

// Reads fixed-size values off the front of a view; once a read fails every later one does.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : rest_(bytes) {}
  template <typename T>
  bool get(T* value) {
    // A failed read leaves *value as it was, so callers may read a run of fields and test only the
    // last one.
    if (!ok_ || rest_.size() < sizeof *value) return ok_ = false;
    std::memcpy(value, rest_.data(), sizeof *value);
    rest_.remove_prefix(sizeof *value);
    return true;
  }
  bool get_bytes(std::size_t n, std::string_view* value) {
    if (!ok_ || rest_.size() < n) return ok_ = false;
    *value = rest_.substr(0, n);
    rest_.remove_prefix(n);
    return true;
  }
  bool ok() const { return ok_; }
  std::size_t left() const { return rest_.size(); }

 private:
  std::string_view rest_;
  bool ok_ = true;
};

// FNV-1a taken eight bytes at a time: each step (xor, then a multiplication by an odd
// number) is one-to-one, so a change to any one word, a flipped byte among them, always
// changes the result. A million records of a replacement hash in a fraction of the time.
uint64_t checksum(uint64_t chain, std::string_view bytes) {
  constexpr uint64_t prime = 1099511628211ull;
  std::size_t i = 0;
  for (; i + sizeof(uint64_t) <= bytes.size(); i += sizeof(uint64_t)) {
    uint64_t word;
    std::memcpy(&word, bytes.data() + i, sizeof word);
    chain = (chain ^ word) * prime;
  }
  return hash_bytes(chain, bytes.data() + i, static_cast<long>(bytes.size() - i));
}

// The payload is a view into the journal's bytes, not a copy, so those bytes must outlive the
// record.
struct Record {
  uint8_t op = 0;
  int32_t line = 0, offset = 0, count = 0;
  std::string_view payload;
};

// The lines of a LINES or SNAPSHOT payload; false when they do not fill it exactly.
bool lines_of(const Record& r, JournalLines* lines) {
  Reader in(r.payload);
  for (int32_t i = 0; i < r.count; ++i) {
    uint32_t len = 0;
    std::string_view text;
    if (!in.get(&len) || !in.get_bytes(len, &text)) return false;
    lines->emplace_back(text);
  }
  return in.left() == 0;
}

// A position inside the text: line 1..size, offset..offset+len within it.
bool fits(const JournalLines& lines, const Record& r, long len) {
  // With line "hello", offset 3 and len 2 fit (3 + 2 = 5) but len 3 does not. With len 0, offset 5
  // is allowed: the place just after the last byte.
  return r.line >= 1 && static_cast<std::size_t>(r.line) <= lines.size() && r.offset >= 0 && len >= 0 &&
         static_cast<long>(r.offset) + len <= static_cast<long>(lines[r.line - 1].size());
}

bool at_or_after_end(const JournalLines& lines, int32_t line) {
  return line >= 1 && static_cast<std::size_t>(line) <= lines.size() + 1;
}

bool apply(const Record& r, JournalLines& lines) {
  auto index = static_cast<std::size_t>(r.line) - 1;
  switch (r.op) {
    case JOP_INSERT:
      if (!fits(lines, r, 0)) return false;
      lines[index].insert(static_cast<std::size_t>(r.offset), r.payload);
      return true;
    case JOP_DELETE:
      if (!fits(lines, r, r.count)) return false;
      lines[index].erase(static_cast<std::size_t>(r.offset), static_cast<std::size_t>(r.count));
      return true;
    case JOP_OVERWRITE:
      if (!fits(lines, r, static_cast<long>(r.payload.size()))) return false;
      lines[index].replace(static_cast<std::size_t>(r.offset), r.payload.size(), r.payload);
      return true;
    case JOP_BREAK:
      if (!at_or_after_end(lines, r.line)) return false;
      if (index == lines.size()) {
        if (r.offset != 0) return false;
        lines.emplace_back();
        return true;
      }
      if (!fits(lines, r, 0)) return false;
      // Breaking "hello" at 2 puts "he" in front; the old line, now at index + 1, then loses its
      // first two bytes and becomes "llo".
      lines.insert(lines.begin() + static_cast<long>(index), lines[index].substr(0, static_cast<std::size_t>(r.offset)));
      lines[index + 1].erase(0, static_cast<std::size_t>(r.offset));
      return true;
    case JOP_JOIN:
      // Stricter than fits: the last line is refused too, because there must be a next line to
      // join.
      if (r.line < 1 || static_cast<std::size_t>(r.line) >= lines.size()) return false;
      lines[index] += lines[index + 1];
      lines.erase(lines.begin() + static_cast<long>(index) + 1);
      return true;
    case JOP_REMOVE:
      if (!fits(lines, r, 0) || !lines[index].empty()) return false;
      lines.erase(lines.begin() + static_cast<long>(index));
      return true;
    case JOP_LINES: {
      JournalLines added;
      // The payload is parsed into a separate list first, so a malformed one leaves the text
      // untouched. At line count + 1 the insertion is an append.
      if (!at_or_after_end(lines, r.line) || !lines_of(r, &added)) return false;
      lines.insert(lines.begin() + static_cast<long>(index), added.begin(), added.end());
      return true;
    }
    case JOP_SNAPSHOT: {
      JournalLines whole;
      if (!lines_of(r, &whole)) return false;
      lines = std::move(whole);
      return true;
    }
    default:
      // Flush records are taken out by replay_journal before this point, so an operation that
      // lands here is unknown and makes the journal damaged.
      return false;
  }
}

// The next record and its checksum; TRUNCATED when the bytes end inside it.
JournalStatus next_record(Reader& in, std::string_view bytes, uint64_t* chain, Record* r) {
  // The reader covers the tail of bytes, so total size minus what is left gives the absolute
  // position.
  std::size_t start = bytes.size() - in.left();
  uint32_t len = 0;
  in.get(&r->op);
  in.get(&r->line);
  in.get(&r->offset);
  in.get(&r->count);
  in.get(&len);
  in.get_bytes(len, &r->payload);
  uint64_t stored = 0;
  // One test serves all the reads above, since a failure anywhere before makes this one fail too.
  if (!in.get(&stored)) return JOURNAL_TRUNCATED;
  std::size_t end = bytes.size() - in.left() - CHECK;
  // The checksum covers the record from its op to the end of its payload, seeded with the previous
  // one; a record dropped or moved therefore breaks the chain even if its own bytes are intact.
  if (checksum(*chain, bytes.substr(start, end - start)) != stored) return JOURNAL_DAMAGED;
  *chain = stored;
  return JOURNAL_OK;
}

}  // namespace

void JournalEncoder::header(std::string& out, const JournalHeader& h) {
  std::size_t at = out.size();
  out.append(MAGIC, sizeof MAGIC);
  put(out, h.version);
  put(out, h.pid);
  put(out, h.started);
  put(out, static_cast<uint8_t>(h.enciphered));
  put(out, static_cast<uint8_t>(h.identity.known));
  put(out, h.identity.device);
  put(out, h.identity.inode);
  put(out, h.identity.size);
  put(out, h.identity.mtime_ns);
  put(out, h.identity.text_hash);
  put(out, static_cast<uint32_t>(h.file_name.size()));
  out += h.file_name;
  // Hashed from at, not from the start of out, which may already hold other bytes. The checksum
  // itself is appended afterwards and is not part of what it covers.
  chain_ = checksum(hash_start, std::string_view(out).substr(at));
  put(out, chain_);
}

// Returns where the record begins, for finish to patch and hash. Until then nothing but this
// record's payload may be appended to out, and nothing before it removed.
std::size_t JournalEncoder::start(std::string& out, JournalOp op, int32_t line, int32_t offset, int32_t n) {
  std::size_t at = out.size();
  put(out, static_cast<uint8_t>(op));
  put(out, line);
  put(out, offset);
  put(out, n);
  put(out, uint32_t{0});  // the payload's length, known at the end
  return at;
}

void JournalEncoder::finish(std::string& out, std::size_t at) {
  // The length is the last 4 bytes of the 17-byte head, at offset 13. With a 3-byte payload out
  // has grown by 20, and 20 - 17 = 3 is stored. This must precede the checksum, which covers the
  // head.
  put_at(out, at + RECORD_HEAD - sizeof(uint32_t), static_cast<uint32_t>(out.size() - at - RECORD_HEAD));
  chain_ = checksum(chain_, std::string_view(out).substr(at));
  put(out, chain_);
}

void JournalEncoder::bytes(std::string& out, JournalOp op, int32_t line, int32_t offset, const char* data,
                           int32_t len) {
  std::size_t at = start(out, op, line, offset, 0);
  out.append(data, static_cast<std::size_t>(len));
  finish(out, at);
}

void JournalEncoder::count(std::string& out, JournalOp op, int32_t line, int32_t offset, int32_t n) {
  finish(out, start(out, op, line, offset, n));
}

void JournalEncoder::flush(std::string& out, int64_t when) {
  std::size_t at = start(out, JOP_FLUSH, 0, 0, 0);
  put(out, when);
  finish(out, at);
}

void JournalEncoder::begin_lines(std::string& out, JournalOp op, int32_t line) {
  open_ = start(out, op, line, 0, 0);
  open_lines_ = 0;
}

void JournalEncoder::add_line(std::string& out, const char* text, int32_t len) {
  put(out, static_cast<uint32_t>(len));
  out.append(text, static_cast<std::size_t>(len));
  ++open_lines_;
}

void JournalEncoder::end_lines(std::string& out) {
  // The count sits after the op, line and offset, at byte 1 + 8 = 9 of the record. It is known
  // only now, and must be in place before finish hashes the record.
  put_at(out, open_ + 1 + 2 * sizeof(int32_t), open_lines_);
  finish(out, open_);
}

const char* journal_status_text(JournalStatus status) {
  switch (status) {
    case JOURNAL_OK: return "sound";
    case JOURNAL_NOT_ONE: return "not a journal";
    case JOURNAL_OTHER_VERSION: return "from another version";
    case JOURNAL_DAMAGED: return "damaged";
    case JOURNAL_TRUNCATED: return "truncated";
  }
  return "damaged";
}

JournalStatus read_journal_header(std::string_view bytes, JournalHeader* h, std::size_t* body) {
  if (bytes.size() < sizeof MAGIC || std::memcmp(bytes.data(), MAGIC, sizeof MAGIC) != 0) return JOURNAL_NOT_ONE;
  Reader in(bytes.substr(sizeof MAGIC));
  uint8_t enciphered = 0, known = 0;
  uint32_t name_len = 0;
  std::string_view name;
  if (!in.get(&h->version)) return JOURNAL_TRUNCATED;
  // Tested before anything else is read, as another version may lay out the remaining fields
  // differently, its checksum included.
  if (h->version != JOURNAL_VERSION) return JOURNAL_OTHER_VERSION;
  in.get(&h->pid);
  in.get(&h->started);
  in.get(&enciphered);
  in.get(&known);
  in.get(&h->identity.device);
  in.get(&h->identity.inode);
  in.get(&h->identity.size);
  in.get(&h->identity.mtime_ns);
  in.get(&h->identity.text_hash);
  in.get(&name_len);
  in.get_bytes(name_len, &name);
  uint64_t stored = 0;
  if (!in.get(&stored)) return JOURNAL_TRUNCATED;
  std::size_t end = bytes.size() - in.left() - CHECK;
  // The hash runs from the magic bytes to the end of the file name. Some fields of *h are already
  // filled by now, so the header is to be relied on only when the result is JOURNAL_OK.
  if (checksum(hash_start, bytes.substr(0, end)) != stored) return JOURNAL_DAMAGED;
  h->enciphered = enciphered != 0;
  h->identity.known = known != 0;
  h->file_name = std::string(name);
  *body = end + CHECK;
  return JOURNAL_OK;
}

bool journal_starts_whole(std::string_view bytes, std::size_t body) {
  // False when no record follows the header. Only the op byte is looked at; its checksum is left
  // to the replay.
  return body < bytes.size() && static_cast<uint8_t>(bytes[body]) == JOP_SNAPSHOT;
}

// Unless the first record is a snapshot, lines must come in holding the text the journal began
// from, since positions refer to it.
JournalStatus replay_journal(std::string_view bytes, std::size_t body, JournalLines& lines, int64_t* flushed) {
  if (body < CHECK || body > bytes.size()) return JOURNAL_DAMAGED;
  uint64_t chain = 0;
  // The 8 bytes just before body are the header's checksum, the seed for the first record. That
  // ties the records to this header.
  std::memcpy(&chain, bytes.data() + body - CHECK, CHECK);
  Reader in(bytes.substr(body));
  bool closed = false;  // the records so far end with a flush
  while (in.left() > 0) {
    Record r;
    JournalStatus status = next_record(in, bytes, &chain, &r);
    if (status != JOURNAL_OK) return status;
    if (r.op == JOP_FLUSH) {
      if (r.payload.size() != sizeof *flushed) return JOURNAL_DAMAGED;
      std::memcpy(flushed, r.payload.data(), sizeof *flushed);
      closed = true;
      continue;
    }
    if (!apply(r, lines)) return JOURNAL_DAMAGED;
    // A change after the last flush reopens the journal: insert, flush, insert ends as truncated,
    // with *flushed still holding that flush's time. A header with no records is truncated as
    // well.
    closed = false;
  }
  return closed ? JOURNAL_OK : JOURNAL_TRUNCATED;
}
