// The key-sequence tree and the input queue, fed through a scripted byte source.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/globals.h"
#include "base/keycode.h"
#include "platform/keyinput.h"
#include "platform/resize.h"
#include "platform/terminal.h"
#include "support/fuzz_seed.h"

namespace {

constexpr int PAUSE = -1;   // in the script: more than the sequence wait passes here
constexpr int RESIZE = -4;  // in the script: the terminal changes size here
constexpr int FNP = KEY_FUNC | 'P';
constexpr int FNN = KEY_FUNC | 'N';
constexpr int ESC = 0x1b;

std::deque<int> script;
int beeps = 0;
int flushes = 0;

int resizes_taken = 0;
void count_resize() { ++resizes_taken; }

int scripted_read(int timeout_tenths) {
  if (!script.empty() && script.front() == RESIZE) {
    script.pop_front();
    note_resize();
    return READ_INTERRUPTED;
  }
  while (!script.empty() && script.front() == PAUSE) {
    script.pop_front();
    if (timeout_tenths > 0) return -1;  // a waiting read just sits the pause out
  }
  if (script.empty()) {
    if (timeout_tenths > 0) return -1;
    throw std::runtime_error("the reader blocked with nothing left to type");
  }
  int b = script.front();
  script.pop_front();
  return b;
}

// Bytes typed before the next pause.
int scripted_waiting() {
  int n = 0;
  for (int b : script) {
    if (b < 0) break;
    ++n;
  }
  return n;
}

bool script_left() {
  for (int b : script)
    if (b >= 0) return true;
  return false;
}

int failing_read(int) { return -2; }
int none_waiting() { return 0; }

void count_beep() { ++beeps; }
int count_flush() {
  ++flushes;
  return 0;
}
void no_op() {}
void no_op_int(int) {}
void no_op_move(int, int) {}

class KeyInput : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_term_ = term;
    saved_source_ = byte_source;
    term.last_row = 23;
    term.ncol = 80;
    term.op_beep = count_beep;
    term.op_flush = count_flush;
    term.op_putc = no_op_int;
    term.op_move = no_op_move;
    term.op_erase_eol = no_op;
    term.op_set_fore = no_op_int;
    term.op_set_back = no_op_int;
    byte_source = ByteSource{scripted_read, scripted_waiting};
    script.clear();
    beeps = flushes = 0;
    reset_globals();
    keyinput_reset();
  }
  void TearDown() override {
    keyinput_reset();
    term = saved_term_;
    byte_source = saved_source_;
  }

  // Types the script and reads entries until the queue and the script are used up.
  static std::vector<int> read_all(std::vector<int> bytes) {
    script.assign(bytes.begin(), bytes.end());
    std::vector<int> entries;
    while (script_left() || typahead()) entries.push_back(ttgetc());
    return entries;
  }

 private:
  Terminal saved_term_;
  ByteSource saved_source_;
};

std::vector<int> bytes_of(const std::string& s) {
  std::vector<int> v;
  for (unsigned char c : s) v.push_back(c);
  return v;
}

constexpr int MS = 0x10;  // the flag byte of a mouse group

std::vector<int> with(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct CookCase {
  const char* name;
  std::vector<int> typed;
  std::vector<int> entries;
};

TEST_F(KeyInput, SequencesBecomeOneEntryElseStayBytes) {
  const CookCase cases[] = {
      {"known sequence", {ESC, '[', 'A'}, {FNP}},
      {"second sequence", {ESC, '[', 'B'}, {FNN}},
      {"no entry: the grammar names it", {ESC, '[', 'C'}, {KEY_FUNC | 'F'}},
      {"no key at all", {ESC, '[', '9', '9', 'z'}, {UNKNOWN_KEY}},
      {"meta prefix and a letter", {ESC, 'x'}, {ESC, 'x'}},
      {"lone escape", {ESC, PAUSE}, {ESC}},
      {"bytes too far apart", {ESC, '[', PAUSE, 'A'}, {ESC, '[', 'A'}},
      {"a sequence cut short is dropped", {ESC, '[', '1', ';', PAUSE, 'A'}, {'A'}},
      {"plain byte", {'a'}, {'a'}},
      {"high byte", {0xE9}, {0xE9}},
      {"NUL is the control-space group", {0}, {0, 1, 32}},
      // A real 255 inside a sequence is a byte, not a time-out.
      {"escape then 255", {ESC, 0xFF}, {ESC, 0xFF}},
      {"two keys in a row", {ESC, '[', 'A', 'x', ESC, '[', 'B'}, {FNP, 'x', FNN}},
  };
  ASSERT_EQ(addkey("\x1b[A", FNP), TRUE);
  ASSERT_EQ(addkey("\x1b[B", FNN), TRUE);
  for (const CookCase& c : cases) EXPECT_EQ(read_all(c.typed), c.entries) << c.name;
}

// ESC before another sequence is the meta prefix before that key; before a paste or a
// mouse report it is dropped. String forms are answers to queries: nothing is queued.
TEST_F(KeyInput, EscapeSequencesNeverArriveAsText) {
  const std::vector<int> group = {0, KEY_MOUSE >> 8, 4, 2, 'a'};
  const CookCase cases[] = {
      {"ESC then Up", bytes_of("\x1b\x1bOA"), {ESC, FNP}},
      {"ESC ESC ESC then Up", bytes_of("\x1b\x1b\x1b[A"), {ESC, ESC, FNP}},
      {"ESC then a click", bytes_of("\x1b\x1b[<0;5;3M"), group},
      {"ESC then a paste", bytes_of("\x1b\x1b[200~hi\x1b[201~x"), {PASTE_KEY, 'x'}},
      {"ESC, a pause, then Up", with({ESC, PAUSE}, bytes_of("\x1b[A")), {ESC, FNP}},
      {"an OSC answer", bytes_of("\x1b]11;rgb:0/0/0\x07x"), {'x'}},
      {"a DCS answer", bytes_of("\x1bP1$r0m\x1b\\x"), {'x'}},
      {"an OSC with no end", with(bytes_of("\x1b]11;never"), {PAUSE, 'x'}), {'x'}},
      {"Alt and P alone", {ESC, 'P', PAUSE}, {ESC, 'P'}},
      {"a modified arrow", bytes_of("\x1b[1;5Cx"), {KEY_CTRL | KEY_FUNC | 'F', 'x'}},
      {"Home as tmux sends it", bytes_of("\x1b[1~"), {KEY_FUNC | '<'}},
      {"NUL inside", with(bytes_of("\x1b[1"), {0, 'x'}), {0, 1, 32, 'x'}},
      {"a high byte inside", with(bytes_of("\x1b[1"), {0xE9, 'x'}), {0xE9, 'x'}},
      {"the abort key inside", bytes_of("\x1b[1;\x07x"), {0x07, 'x'}},
      {"a control sequence of 10,000 bytes", with(with(bytes_of("\x1b["), std::vector<int>(10000, '1')), bytes_of("Cx")),
       {UNKNOWN_KEY, 'x'}},
  };
  ASSERT_EQ(add_mouse_reports(), TRUE);
  for (const CookCase& c : cases) {
    EXPECT_EQ(read_all(c.typed), c.entries) << c.name;
    EXPECT_EQ(take_paste(), std::string(c.name) == "ESC then a paste" ? "hi" : "") << c.name;
  }
  EXPECT_EQ(beeps, 0) << "no sequence overflowed the queue";
}

// An entry of the tree wins where it ends with the grammar's sequence or where the
// grammar has none; the grammar's whole sequence wins over a shorter entry.
TEST_F(KeyInput, EntriesAndTheGrammarSideBySide) {
  constexpr int MINE = KEY_FUNC | 'x';
  ASSERT_EQ(addkey("\x1bxy", MINE), TRUE);
  ASSERT_EQ(addkey("\x1b[1;5C", FNN), TRUE);  // a description that says otherwise
  ASSERT_EQ(addkey("\x1b[3", FNP), TRUE);
  const CookCase cases[] = {
      {"an entry outside the grammar", bytes_of("\x1bxy"), {MINE}},
      {"its prefix alone stays typed", bytes_of("\x1bxz"), {ESC, 'x', 'z'}},
      {"the entry names the key", bytes_of("\x1b[1;5C"), {FNN}},
      {"a longer sequence than an entry", bytes_of("\x1b[3~"), {KEY_FUNC | 'D'}},
      {"the entry when the rest never comes", with(bytes_of("\x1b[3"), {PAUSE}), {FNP}},
  };
  for (const CookCase& c : cases) EXPECT_EQ(read_all(c.typed), c.entries) << c.name;
}

TEST_F(KeyInput, AddkeyKeepsTheTreeConsistent) {
  EXPECT_EQ(addkey(static_cast<const char*>(nullptr), FNP), FALSE);
  EXPECT_EQ(addkey("\x08", KEY_CTRL | 'H'), FALSE);  // one byte: nothing to translate
  EXPECT_EQ(read_all({0x08}), std::vector<int>{0x08});

  ASSERT_EQ(addkey("\x1b[A", FNP), TRUE);
  EXPECT_EQ(addkey("\x1b[A", FNN), TRUE) << "re-adding keeps the first code";
  EXPECT_EQ(addkey("\x1b[", FNN), TRUE) << "a prefix changes nothing";
  EXPECT_EQ(addkey("\x1b[AB", FNN), FALSE) << "extending a complete sequence is refused";
  EXPECT_EQ(read_all(bytes_of("\x1b[A")), std::vector<int>{FNP});
  EXPECT_EQ(read_all({ESC, '[', PAUSE}), (std::vector<int>{ESC, '['}));

  ASSERT_EQ(addkey("\x1b[5~", KEY_FUNC | 'Z'), TRUE);  // branches off a shared prefix
  ASSERT_EQ(addkey("\x9b" "A", KEY_FUNC | 'U'), TRUE);  // a second first byte
  EXPECT_EQ(read_all(bytes_of("\x1b[5~\x9b" "A\x1b[A")), (std::vector<int>{KEY_FUNC | 'Z', KEY_FUNC | 'U', FNP}));
}

TEST_F(KeyInput, TreeOfThreeHundredNodes) {
  // ESC [ b for 255 bytes b: 3 + 254 nodes; ESC O b for 41 more: 2 + 40 nodes; 299 used.
  for (int b = 1; b <= 255; ++b) {
    const char seq[] = {'\x1b', '[', static_cast<char>(b), 0};
    ASSERT_EQ(addkey(seq, KEY_FUNC | 'A'), TRUE) << b;
  }
  for (int b = 1; b <= 41; ++b) {
    const char seq[] = {'\x1b', 'O', static_cast<char>(b), 0};
    ASSERT_EQ(addkey(seq, KEY_FUNC | 'B'), TRUE) << b;
  }
  EXPECT_EQ(addkey("\x1bX1", KEY_FUNC | 'C'), FALSE) << "needs two nodes, one is left";
  EXPECT_STREQ(lastmesg, "No more room for key entries.");
  lastmesg[0] = '\0';
  EXPECT_EQ(addkey("\x1bOz", KEY_FUNC | 'D'), TRUE) << "needs only the last node";
  EXPECT_EQ(addkey("\x1bOy", KEY_FUNC | 'E'), FALSE);
  EXPECT_STREQ(lastmesg, "No more room for key entries.");
  EXPECT_EQ(read_all(bytes_of("\x1bOz\x1b[\x7f")), (std::vector<int>{KEY_FUNC | 'D', KEY_FUNC | 'A'}));
}

TEST_F(KeyInput, TypaheadSeesQueuedEntriesAndWaitingBytes) {
  EXPECT_EQ(typahead(), 0);
  script = {'q'};
  EXPECT_NE(typahead(), 0) << "bytes waiting at the terminal";
  script.clear();

  ASSERT_EQ(addkey("\x18\x01", FNP), TRUE);
  script.assign({0x18, 'b', 'c'});
  EXPECT_EQ(ttgetc(), 0x18);
  EXPECT_EQ(script.size(), 1u);
  EXPECT_EQ(typahead(), TRUE) << "the rest of the sequence is still queued";
  EXPECT_EQ(ttgetc(), 'b');
  EXPECT_EQ(ttgetc(), 'c');
  EXPECT_EQ(typahead(), 0);
  EXPECT_EQ(flushes, 3) << "every read flushes the output first";
}

TEST_F(KeyInput, FullQueueRingsAndDrops) {
  for (int i = 0; i < NQUEUE + 1; ++i) qin(i + 1);
  EXPECT_EQ(beeps, 1);
  for (int i = 0; i < NQUEUE; ++i) ASSERT_EQ(ttgetc(), i + 1);
  EXPECT_EQ(typahead(), 0);
  // Empty again, the queue starts over from its first entry.
  qin(7);
  EXPECT_EQ(ttgetc(), 7);
  EXPECT_EQ(beeps, 1);
}

TEST_F(KeyInput, QrepReplacesOnlyTheSequencesOwnEntries) {
  qin('a');
  qin('b');
  qin('c');
  qrep(1, FNP);
  EXPECT_EQ(ttgetc(), 'a');
  EXPECT_EQ(ttgetc(), FNP);
  EXPECT_EQ(typahead(), 0);
}

TEST_F(KeyInput, IdleMarkerOnlyWhenAboutToBlock) {
  static std::string written;
  written.clear();
  auto saved_write = tty_write;
  tty_write = [](const char* bytes, long count) {
    written.append(bytes, static_cast<size_t>(count));
    return count;
  };
  setenv(IDLE_ENV, "1", 1);
  script.assign({'a', 'b'});
  EXPECT_EQ(ttgetc(), 'a');
  EXPECT_EQ(ttgetc(), 'b');
  EXPECT_EQ(written, "") << "a byte was waiting: no marker";
  script.assign({PAUSE, 'c'});
  EXPECT_EQ(ttgetc(), 'c');
  EXPECT_EQ(written, IDLE_MARKER);
  unsetenv(IDLE_ENV);
  tty_write = saved_write;
}

// ---- mouse reports ----


TEST_F(KeyInput, MouseReportsBecomeGroupsAndBrokenOnesLeaveTheKeysAround) {
  const std::vector<int> report = bytes_of("\x1b[<0;5;3M");
  const std::vector<int> group = {0, MS, 4, 2, 'a'};
  const CookCase cases[] = {
      {"a report", report, group},
      {"between keys", with(with({'x'}, report), {'y'}), with(with({'x'}, group), {'y'})},
      {"two in a row", with(report, report), with(group, group)},
      {"cut short by a pause", with(bytes_of("x\x1b[<0;5"), {PAUSE, 'y'}), {'x', 'y'}},
      {"ended by another final byte", bytes_of("\x1b[<0;5qz"), {UNKNOWN_KEY, 'z'}},
      {"cut short by a control key", bytes_of("\x1b[<0;5\x07z"), {0x07, 'z'}},
      {"cut short by a sequence", bytes_of("\x1b[<0;5\x1b[A"), {FNP}},
      {"malformed, then a key", bytes_of("\x1b[<0;5Mz"), {'z'}},
      {"no key of its own", bytes_of("\x1b[<66;1;1Mz"), {'z'}},
      {"arrow keys still work", bytes_of("\x1b[A"), {FNP}},
  };
  ASSERT_EQ(addkey("\x1b[A", FNP), TRUE);
  ASSERT_EQ(add_mouse_reports(), TRUE);
  for (const CookCase& c : cases) EXPECT_EQ(read_all(c.typed), c.entries) << c.name;
}

// Random runs of keys, reports and broken reports: every key comes through in order,
// every whole report as its group, and nothing else.
TEST_F(KeyInput, RandomBrokenReportsNeverDisturbTheKeys) {
  ASSERT_EQ(add_mouse_reports(), TRUE);
  const unsigned seed = fuzz_seed(20261225);
  std::srand(seed);
  auto pick = [](int n) { return std::rand() % n; };
  const std::string body_bytes = "0123456789;";
  for (int round = 0; round < 500; ++round) {
    std::vector<int> typed, expected;
    for (int part = 0; part < 8; ++part) {
      switch (pick(4)) {
        case 0: {  // a key
          int key = "abcxyz\x01"[pick(7)];
          typed.push_back(key);
          expected.push_back(key);
          break;
        }
        case 1: {  // a whole report
          int x = 1 + pick(300), y = 1 + pick(100);
          typed = with(typed, bytes_of("\x1b[<2;" + std::to_string(x) + ";" + std::to_string(y) + "m"));
          expected = with(expected, {0, MS, x - 1, y - 1, 'f'});
          break;
        }
        default: {  // a report cut short, by a pause or by a control key that follows
          typed = with(typed, bytes_of("\x1b[<"));
          for (int n = pick(12); n > 0; --n) typed.push_back(body_bytes[pick(static_cast<int>(body_bytes.size()))]);
          if (pick(2) == 0) {
            typed.push_back(PAUSE);
          } else {
            typed.push_back(0x01);
            expected.push_back(0x01);
          }
          int key = "abcxyz"[pick(6)];
          typed.push_back(key);
          expected.push_back(key);
          break;
        }
      }
    }
    SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(round));
    ASSERT_EQ(read_all(typed), expected);
  }
  // Any bytes at all after the introducer: the reader never blocks or breaks, and the
  // key after a pause arrives.
  for (int round = 0; round < 500; ++round) {
    std::vector<int> typed = bytes_of("\x1b[<");
    for (int n = pick(20); n > 0; --n) typed.push_back(pick(3) == 0 ? pick(256) : body_bytes[pick(11)]);
    typed.push_back(PAUSE);
    typed.push_back('z');
    std::vector<int> entries = read_all(typed);
    ASSERT_EQ(entries.back(), 'z') << ::testing::PrintToString(typed);
    for (int entry : entries)
      ASSERT_TRUE((entry >= 0 && entry <= 0xFFFF) || entry == UNKNOWN_KEY) << ::testing::PrintToString(typed);
  }
}

// Random runs of letters and whole sequences of every form, split by size changes: the
// letters, and only they, arrive as text, in order, whatever the sequences hold.
TEST_F(KeyInput, RandomSequencesNeverBecomeText) {
  ASSERT_EQ(add_mouse_reports(), TRUE);
  void (*fit)() = std::exchange(on_resize, count_resize);
  const unsigned seed = fuzz_seed(20270104);
  std::srand(seed);
  auto pick = [](int n) { return std::rand() % n; };
  auto random_bytes = [&](const std::string& from, int most) {
    std::vector<int> v;
    for (int n = pick(most); n > 0; --n) v.push_back(static_cast<unsigned char>(from[pick(static_cast<int>(from.size()))]));
    return v;
  };
  const std::string params = "0123456789;:<=>?", finals = "@ABCDHFPQRSZ~abcqz|", any = std::string("\0\x80\xff\x9c abc;[", 11);
  for (int round = 0; round < 400; ++round) {
    std::vector<int> typed, letters;
    for (int part = 0; part < 10; ++part) {
      if (pick(4) == 0) typed.push_back(RESIZE);
      switch (pick(6)) {
        case 0: case 1: {
          int letter = 'a' + pick(26);
          typed.push_back(letter);
          letters.push_back(letter);
          break;
        }
        case 2: {  // a control sequence, perhaps after the meta prefix
          if (pick(3) == 0) typed.push_back(ESC);
          std::vector<int> middle = random_bytes(params, pick(4) == 0 ? 300 : 8);
          int final = static_cast<unsigned char>(finals[pick(static_cast<int>(finals.size()))]);
          if (middle == bytes_of("200") && final == '~') final = 'z';  // a paste would take the letters
          typed = with(with(with(typed, bytes_of("\x1b[")), middle), {final});
          break;
        }
        case 3:  // a single shift
          typed = with(with(typed, bytes_of("\x1bO")), random_bytes("15;", 3));
          typed.push_back(finals[pick(static_cast<int>(finals.size()))]);
          break;
        case 4:  // a string, ended by BEL or ST, or by silence
          typed = with(with(typed, bytes_of(pick(2) ? "\x1b]" : "\x1bP")), random_bytes(any, 40));
          if (pick(3) == 0) typed = with(typed, {'s', PAUSE});  // (ESC P alone is Alt and "P")
          else typed = with(typed, pick(2) ? std::vector<int>{0x07} : bytes_of("\x1b\\"));
          break;
        default:  // a sequence cut short by silence (ESC [ alone is Alt and "[")
          typed = with(with(typed, bytes_of("\x1b[1")), random_bytes(params, 6));
          typed.push_back(PAUSE);
          break;
      }
    }
    typed.push_back('!');  // a last key: a dropped sequence leaves the reader waiting for one
    letters.push_back('!');
    SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(round));
    std::vector<int> text;
    for (int entry : read_all(typed))
      if (entry >= 0x20 && entry < 0x7F) text.push_back(entry);
    ASSERT_EQ(text, letters) << ::testing::PrintToString(typed);
    take_paste();
  }
  on_resize = fit;
  EXPECT_GT(resizes_taken, 0);
}

// A size change that comes just before the tty is waited on (after the last check for
// one) still ends the wait at once, not with the next key or the time-out.
TEST_F(KeyInput, ASizeChangeJustBeforeTheWaitEndsIt) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  int saved_stdin = dup(STDIN_FILENO);
  dup2(fds[0], STDIN_FILENO);
  use_tty_byte_source();
  note_resize();
  int got = byte_source.read_byte(1);
  void (*fit)() = std::exchange(on_resize, nullptr);
  take_resize();  // only clears the flag
  on_resize = fit;
  dup2(saved_stdin, STDIN_FILENO);
  close(saved_stdin);
  close(fds[0]);
  close(fds[1]);
  EXPECT_EQ(got, READ_INTERRUPTED);
}

using KeyInputDeath = KeyInput;

TEST_F(KeyInputDeath, ReadErrorEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  byte_source = ByteSource{failing_read, none_waiting};
  // The message goes to standard output; send it where the death test looks.
  EXPECT_EXIT((dup2(2, 1), ttgetc()), ::testing::ExitedWithCode(1), "\\*\\* Horrible read error occured \\*\\*");
  EXPECT_EXIT((dup2(2, 1), grabnowait()), ::testing::ExitedWithCode(1), "Horrible read error");
}

}  // namespace
