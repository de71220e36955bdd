// The escape-sequence grammar and the keys of the common sequences, alone.
#include "platform/keyseq.h"

#include <gtest/gtest.h>

#include <string>

#include "base/keycode.h"

namespace {

constexpr int FN = KEY_FUNC, S = KEY_SHIFT, C = KEY_CTRL, A = KEY_ALT;

// Feeds the bytes after ESC; the step of the last one, and how many were taken.
struct Fed {
  SeqStep last;
  std::size_t taken;
};
Fed feed_all(KeySeqParser& p, const std::string& bytes) {
  std::size_t i = 0;
  SeqStep step = SEQ_MORE;
  while (i < bytes.size() && step == SEQ_MORE) step = p.feed(static_cast<unsigned char>(bytes[i++]));
  return Fed{step, i};
}

int key_of(const std::string& after_esc) {
  KeySeqParser p;
  Fed fed = feed_all(p, after_esc);
  EXPECT_EQ(fed.last, SEQ_DONE) << after_esc;
  EXPECT_EQ(fed.taken, after_esc.size()) << after_esc;
  return decode_key_sequence(p);
}

TEST(KeySeq, TodaysKeysWithTheirModifiers) {
  const struct {
    const char* after_esc;
    int key;
  } cases[] = {
      {"[A", FN | 'P'}, {"[B", FN | 'N'}, {"[C", FN | 'F'}, {"[D", FN | 'B'},
      {"OA", FN | 'P'}, {"OH", FN | '<'}, {"OF", FN | '>'}, {"[H", FN | '<'}, {"[F", FN | '>'},
      {"[1;5C", C | FN | 'F'}, {"[1;5D", C | FN | 'B'}, {"[1;5A", C | FN | 'P'},
      {"[1;2C", S | FN | 'F'}, {"[1;3A", A | FN | 'P'}, {"[1;9A", A | FN | 'P'},  // meta is Alt
      {"[1;8B", S | A | C | FN | 'N'}, {"[1;6H", S | C | FN | '<'},
      {"[1~", FN | '<'}, {"[7~", FN | '<'}, {"[4~", FN | '>'}, {"[8~", FN | '>'},
      {"[2~", FN | 'C'}, {"[3~", FN | 'D'}, {"[3;5~", C | FN | 'D'},
      {"[5~", FN | 'Z'}, {"[6~", FN | 'V'}, {"[5;5~", C | FN | 'Z'}, {"[6;5~", C | FN | 'V'},
      {"OP", FN | '1'}, {"OS", FN | '4'}, {"[1;5P", C | FN | '1'}, {"O5P", C | FN | '1'}, {"O1;2Q", S | FN | '2'},
      {"[11~", FN | '1'}, {"[15~", FN | '5'}, {"[15;5~", C | FN | '5'}, {"[17~", FN | '6'},
      {"[20~", FN | '9'}, {"[21~", FN | '0'}, {"[23~", S | FN | '1'}, {"[24~", S | FN | '2'},
      {"[Z", S | C | 'i'},
      // Whole sequences that name no key.
      {"[16~", 0}, {"[99~", 0}, {"[1;17A", 0}, {"[1;0A", 0}, {"[2;5A", 0}, {"[?1;2c", 0},
      {"[1;5;7A", 0}, {"[1:5A", 0}, {"[ q", 0}, {"[200~", 0}, {"[<0;1;1M", 0}, {"Ox", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(key_of(c.after_esc), c.key) << "ESC " << c.after_esc;
}

TEST(KeySeq, WhereASequenceEnds) {
  using namespace std::string_literals;
  const struct {
    std::string after_esc;
    SeqStep last;
    std::size_t taken;
    SeqKind kind;
  } cases[] = {
      {"x", SEQ_STRAY, 1, SEQ_NONE},             // the meta prefix and a letter
      {"\x1b", SEQ_STRAY, 1, SEQ_NONE},          // ESC ESC: the second begins anew
      {"[", SEQ_MORE, 1, SEQ_CSI},
      {"[1;5", SEQ_MORE, 4, SEQ_CSI},
      {"[1\x1b[A", SEQ_STRAY, 3, SEQ_CSI},       // a sequence that starts in the middle
      {"[1\x07", SEQ_STRAY, 3, SEQ_CSI},         // a control key cuts it short
      {"[1\x80", SEQ_STRAY, 3, SEQ_CSI},
      {"[1\0"s, SEQ_STRAY, 3, SEQ_CSI},
      {"[ 1q", SEQ_STRAY, 3, SEQ_CSI},           // no parameter after an intermediate
      {"[ \"q", SEQ_DONE, 4, SEQ_CSI},
      {"]11;rgb:0/0/0\x07x", SEQ_DONE, 14, SEQ_STRING},
      {"P1$r0m\x1b\\x", SEQ_DONE, 8, SEQ_STRING},
      {"_a\x1b" "b", SEQ_STRAY, 4, SEQ_STRING},   // ESC that is no terminator ends it too
      {"X\x80\x9c\xff\0"s, SEQ_MORE, 5, SEQ_STRING},
  };
  for (const auto& c : cases) {
    const std::string& bytes = c.after_esc;
    KeySeqParser p;
    Fed fed = feed_all(p, bytes);
    EXPECT_EQ(fed.last, c.last) << "ESC " << bytes;
    EXPECT_EQ(fed.taken, c.taken) << "ESC " << bytes;
    EXPECT_EQ(p.kind(), c.kind) << "ESC " << bytes;
  }
}

// A terminal description's key whose sequence carries a modifier is left to the grammar.
TEST(KeySeq, ModifiedKeysAreToldFromTheirWholeSequence) {
  const struct {
    const char* sequence;
    int key;  // 0: no modifier, or no key
  } cases[] = {
      {"\x1b[1;2A", S | FN | 'P'}, {"\x1b[1;2B", S | FN | 'N'}, {"\x1b[6;5~", C | FN | 'V'},
      {"\x1bO5P", C | FN | '1'},   {"\x1b[A", 0},               {"\x1b[6~", 0},
      {"\x1b[Z", 0},               {"\x1b[1;2Ax", 0},           {"\x1b[1;2", 0},
      {"[1;2A", 0},                 {"", 0},                      {"\x1b[1;2q", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(modified_key(c.sequence), c.key) << ::testing::PrintToString(std::string(c.sequence));
}

TEST(KeySeq, OverlongSequencesEndButNameNoKey) {
  KeySeqParser p;
  Fed fed = feed_all(p, "[" + std::string(10000, '1') + ";5C");
  EXPECT_EQ(fed.last, SEQ_DONE);
  EXPECT_TRUE(p.overlong());
  EXPECT_LE(p.body().size(), 64u) << "what is kept stays bounded";
  EXPECT_EQ(decode_key_sequence(p), 0);
}

TEST(KeySeq, PasteAndMouseReportsAreTold) {
  KeySeqParser paste, mouse, plain;
  feed_all(paste, "[200~");
  feed_all(mouse, "[<0;5;3m");
  feed_all(plain, "[5~");
  EXPECT_TRUE(is_paste_start(paste));
  EXPECT_FALSE(is_paste_start(plain));
  EXPECT_TRUE(is_mouse_report(mouse));
  EXPECT_FALSE(is_mouse_report(plain));
  EXPECT_EQ(mouse.body(), "<0;5;3");
}

}  // namespace
