// The crash journal's bytes: each operation replayed, and damage of every kind refused.
#include "files/journal_format.h"
#include "support/fuzz_seed.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Checks the journal's encoder and reader against each other on byte strings in memory, without
// touching a file. An encoder writes a header, then records, then a flush that closes them;
// replay() reads the header and applies the records to a starting text the caller supplies. The
// reader must give exactly the text of the last flush, and must refuse bytes that are cut, altered
// or point outside the text. session() provides one journal with known flush points and texts for
// the replay, cut and flip tests.
JournalHeader sample_header() {
  JournalHeader h;
  h.pid = 4242;
  h.started = 1700000000;
  // Distinct numbers, so that a field read from another's place shows: the inode must come back as
  // 2 and mtime_ns as 4.
  h.identity = FileIdentity{true, 1, 2, 3, 4, 5};
  h.file_name = "/home/u/notes.txt";
  return h;
}

// The two vectors run in parallel: bytes cut at flush_ends[i] must replay to flushed_texts[i].
struct Built {
  std::string bytes;
  std::vector<std::size_t> flush_ends;     // byte counts at which a flush closes
  std::vector<JournalLines> flushed_texts; // the text as of each flush
};

// A session of three flushes over the text {"alpha", "beta"} using every operation.
Built session() {
  Built b;
  JournalEncoder enc;
  enc.header(b.bytes, sample_header());
  JournalLines text = {"alpha", "beta"};
  auto close = [&](const JournalLines& now, int64_t when) {
    enc.flush(b.bytes, when);
    // Taken after the flush is written, so the recorded end includes the flush itself.
    b.flush_ends.push_back(b.bytes.size());
    b.flushed_texts.push_back(now);
  };
  // Lines count from 1 and offsets from 0, so offset 5 is the end of "alpha". The length is passed
  // because the bytes include a NUL.
  enc.bytes(b.bytes, JOP_INSERT, 1, 5, "\0x\n", 3);  // NUL and LF as plain bytes of the line
  enc.count(b.bytes, JOP_DELETE, 2, 0, 2);
  close({std::string("alpha\0x\n", 8), "ta"}, 100);
  enc.count(b.bytes, JOP_BREAK, 1, 2, 0);
  enc.count(b.bytes, JOP_BREAK, 4, 0, 0);  // an empty line after the last
  enc.bytes(b.bytes, JOP_OVERWRITE, 3, 0, "TA", 2);
  enc.begin_lines(b.bytes, JOP_LINES, 1);
  enc.add_line(b.bytes, "new", 3);
  enc.add_line(b.bytes, "", 0);
  enc.end_lines(b.bytes);
  close({"new", "", "al", std::string("pha\0x\n", 6), "TA", ""}, 200);
  enc.count(b.bytes, JOP_REMOVE, 6, 0, 0);
  enc.count(b.bytes, JOP_JOIN, 1, 0, 0);
  // A snapshot replaces the whole text, so the insertion after it works on "whole" alone.
  enc.begin_lines(b.bytes, JOP_SNAPSHOT, 0);
  enc.add_line(b.bytes, "whole", 5);
  enc.end_lines(b.bytes);
  enc.bytes(b.bytes, JOP_INSERT, 1, 0, "\xff", 1);
  close({"\xffwhole"}, 300);
  (void)text;
  return b;
}

JournalStatus replay(const std::string& bytes, JournalLines& lines, int64_t* flushed = nullptr) {
  JournalHeader h;
  std::size_t body = 0;
  JournalStatus status = read_journal_header(bytes, &h, &body);
  // A bad header returns before lines is touched. Otherwise lines goes in as the file's text and
  // comes out as the replayed one.
  if (status != JOURNAL_OK) return status;
  int64_t when = 0;
  status = replay_journal(bytes, body, lines, &when);
  if (flushed != nullptr) *flushed = when;
  return status;
}

TEST(JournalFormat, HeaderRoundTrips) {
  std::string bytes;
  JournalEncoder().header(bytes, sample_header());
  JournalHeader h;
  std::size_t body = 0;
  ASSERT_EQ(read_journal_header(bytes, &h, &body), JOURNAL_OK);
  EXPECT_EQ(body, bytes.size());
  EXPECT_EQ(h.pid, 4242);
  EXPECT_EQ(h.started, 1700000000);
  EXPECT_TRUE(h.identity.known);
  EXPECT_EQ(h.identity.inode, 2u);
  EXPECT_EQ(h.identity.mtime_ns, 4);
  EXPECT_EQ(h.file_name, "/home/u/notes.txt");
}

TEST(JournalFormat, EveryFlushReplaysToItsText) {
  Built b = session();
  for (std::size_t i = 0; i < b.flush_ends.size(); ++i) {
    JournalLines lines = {"alpha", "beta"};
    int64_t when = 0;
    ASSERT_EQ(replay(b.bytes.substr(0, b.flush_ends[i]), lines, &when), JOURNAL_OK) << "flush " << i;
    EXPECT_EQ(lines, b.flushed_texts[i]) << "flush " << i;
    EXPECT_EQ(when, 100 * static_cast<int64_t>(i + 1));
  }
}

TEST(JournalFormat, SnapshotFirstMarksAJournalThatNeedsNoFile) {
  std::string bytes;
  JournalEncoder enc;
  enc.header(bytes, sample_header());
  std::size_t body = bytes.size();
  EXPECT_FALSE(journal_starts_whole(bytes, body));
  // An empty snapshot, not yet flushed, is enough: what counts is the kind of the first record,
  // not its content.
  enc.begin_lines(bytes, JOP_SNAPSHOT, 0);
  enc.end_lines(bytes);
  EXPECT_TRUE(journal_starts_whole(bytes, body));
}

// A cut anywhere but just after a flush is refused; the text is never a half-flush.
TEST(JournalFormat, ACutAtAnyByteIsRefusedUnlessAFlushEndsThere) {
  Built b = session();
  // The loop stops short of the full length, so the cuts accepted are the first two flush ends;
  // cut 0 tries an empty journal.
  for (std::size_t cut = 0; cut < b.bytes.size(); ++cut) {
    JournalLines lines = {"alpha", "beta"};
    JournalStatus status = replay(b.bytes.substr(0, cut), lines);
    bool at_flush = false;
    for (std::size_t end : b.flush_ends) at_flush |= end == cut;
    if (at_flush)
      EXPECT_EQ(status, JOURNAL_OK) << "cut at " << cut;
    else
      EXPECT_NE(status, JOURNAL_OK) << "cut at " << cut;
  }
}

TEST(JournalFormat, AFlippedByteAnywhereIsRefused) {
  Built b = session();
  // Each byte is tried with its lowest bit, its highest bit and all bits turned. No mask is zero,
  // so the byte differs every time.
  for (std::size_t at = 0; at < b.bytes.size(); ++at)
    for (unsigned char flip : {0x01, 0x80, 0xFF}) {
      std::string bad = b.bytes;
      bad[at] = static_cast<char>(bad[at] ^ flip);
      JournalLines lines = {"alpha", "beta"};
      EXPECT_NE(replay(bad, lines), JOURNAL_OK) << "byte " << at << " ^ " << int(flip);
    }
}

TEST(JournalFormat, RefusalsSayWhy) {
  std::string bytes;
  JournalEncoder().header(bytes, sample_header());
  JournalLines lines;
  std::string other = bytes;
  other[8] = 2;  // the version's low byte
  EXPECT_EQ(replay(other, lines), JOURNAL_OTHER_VERSION);
  EXPECT_EQ(replay("plain text\n", lines), JOURNAL_NOT_ONE);
  EXPECT_EQ(replay(bytes, lines), JOURNAL_TRUNCATED);  // every journal written has a flush
  EXPECT_STREQ(journal_status_text(JOURNAL_TRUNCATED), "truncated");
}

// Records whose checksums are right but whose places are not in the text.
TEST(JournalFormat, PositionsOutsideTheTextAreDamage) {
  struct Case {
    const char* what;
    JournalOp op;
    int32_t line, offset, n;
  };
  // The text is "abc" and an empty line, and most places lie just outside it: offset 3 would still
  // be a valid insertion, 4 is not, and a delete of 2 at offset 2 finds one byte left.
  const Case cases[] = {
      {"insert past the line's end", JOP_INSERT, 1, 4, 0},   {"insert on line 0", JOP_INSERT, 0, 0, 0},
      {"insert after the last line", JOP_INSERT, 3, 0, 0},   {"delete past the end", JOP_DELETE, 1, 2, 2},
      {"negative delete", JOP_DELETE, 1, 0, -1},             {"break past the end", JOP_BREAK, 3, 1, 0},
      {"join of the last line", JOP_JOIN, 2, 0, 0},          {"remove of a line with text", JOP_REMOVE, 1, 0, 0},
      {"overwrite past the end", JOP_OVERWRITE, 2, 0, 0},    {"unknown operation", JournalOp('?'), 1, 0, 0},
  };
  for (const Case& c : cases) {
    std::string bytes;
    JournalEncoder enc;
    enc.header(bytes, sample_header());
    if (c.op == JOP_INSERT || c.op == JOP_OVERWRITE || c.op == JournalOp('?'))
      enc.bytes(bytes, c.op, c.line, c.offset, "x", 1);
    else
      enc.count(bytes, c.op, c.line, c.offset, c.n);
    // Closes the records properly, so that a refusal comes from the position and not from a
    // missing flush.
    enc.flush(bytes, 1);
    JournalLines lines = {"abc", ""};
    EXPECT_EQ(replay(bytes, lines), JOURNAL_DAMAGED) << c.what;
  }
}

// Seeded random records over a random text: the replay matches a direct edit of the
// lines, and no mutation of the bytes crashes the reader.
TEST(JournalFormat, RandomSessionsReplayAndMutationsNeverCrash) {
  std::mt19937 rng(fuzz_seed(20));
  for (int round = 0; round < 200; ++round) {
    JournalLines base = {"one", "two", "three"};
    JournalLines text = base;
    std::string bytes;
    JournalEncoder enc;
    enc.header(bytes, sample_header());
    for (int step = 0; step < 20; ++step) {
      auto line = static_cast<int32_t>(rng() % text.size()) + 1;
      std::string& l = text[static_cast<std::size_t>(line) - 1];
      // The + 1 lets the offset equal the length, so insertions and breaks at the end of a line
      // occur too.
      auto offset = static_cast<int32_t>(rng() % (l.size() + 1));
      if (rng() % 2 == 0) {
        enc.bytes(bytes, JOP_INSERT, line, offset, "ab", 2);
        l.insert(static_cast<std::size_t>(offset), "ab");
      } else {
        enc.count(bytes, JOP_BREAK, line, offset, 0);
        // Models a break: the head becomes a new line before the tail, so "three" at 2 gives "th"
        // and "ree". The insert must come last, as it can move the strings and leave l dangling.
        std::string head = l.substr(0, static_cast<std::size_t>(offset));
        l.erase(0, static_cast<std::size_t>(offset));
        text.insert(text.begin() + line - 1, head);
      }
    }
    enc.flush(bytes, 7);
    JournalLines replayed = base;
    ASSERT_EQ(replay(bytes, replayed), JOURNAL_OK);
    ASSERT_EQ(replayed, text);
    for (int m = 0; m < 20; ++m) {
      std::string bad = bytes;
      // The byte is changed before the cut, while the copy still has its header and the modulus
      // cannot be zero. The cut may leave anything from no bytes to all of them.
      bad[rng() % bad.size()] = static_cast<char>(rng());
      bad.resize(rng() % (bad.size() + 1));
      JournalLines lines = base;
      replay(bad, lines);  // any status; no crash, no overrun
    }
  }
}

}  // namespace
