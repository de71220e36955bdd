// Keys are untrusted input: seeded random typing through the real key readers and
// command loop, every bound command and every prompt included, must never crash, overrun
// or leave the buffers and windows inconsistent. The editor runs in an empty directory
// that is also HOME, and no "/" or "." is ever typed, so every file name it can be given
// names a file in that directory; one run is in restricted mode, with the file commands
// off, and two type UTF-8 text (where the point must also stay on character boundaries).
// The journal runs start on a CR LF file with the crash journal on, add modified keys,
// string and mouse sequences, pastes, redo, recovery and re-reading to the keys, resize
// the terminal while a prompt may be open, and replay every journal after each chunk: it
// must give the text of a buffer, and every journaled buffer must have one that does.
// An exit typed by chance starts a fresh editor.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/globals.h"
#include "files/journal.h"
#include "files/journal_format.h"
#include "platform/syncer.h"
#include "support/editor_harness.h"
#include "support/invariants.h"
#include "support/scoped_fs.h"
#include "text/charset.h"
#include "text/line.h"

namespace {

class KeyGenerator {
 public:
  // utf8: some keys are also whole UTF-8 characters of two to four bytes. today: some are
  // the sequences of today's terminals and the commands of today's features.
  KeyGenerator(unsigned first, bool utf8, bool today = false) : rng_(first), utf8_(utf8), today_(today) {}

  // One key's bytes, weighted towards what editing looks like. Counts stay modest (no
  // runs of ^U), so that no repeated command takes long.
  std::string key() {
    std::string k = any_key();
    for (char& c : k)
      if (c == '/' || c == '.') c = '-';  // no path, and no ".." to complete into a parent
    if (today_ && k == "\x1b~") k = "\x1b-";  // unmarking gives the journal up: seen apart
    return k;
  }

  int below(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }

 private:
  std::string any_key() {
    if (today_ && below(100) < 15) return today_key();
    int kind = below(100);
    if (utf8_ && kind < 10) return character();
    if (kind < 35) return printable();
    if (kind < 55) return control();
    if (kind < 65) return "\x1b" + printable();
    if (kind < 77) return "\x18" + (below(2) == 0 ? control() : printable());
    if (kind < 82) return "\x1b" + std::string(1, "[O"[below(2)]) + std::string(1, "ABCDHFPQRS"[below(10)]);
    if (kind < 86) return std::string(1, static_cast<char>(0x80 + below(128)));
    if (kind < 88) return std::string(1, '\0');
    if (kind < 94) return "\r";
    return "\x07";  // the abort key ends whatever prompt is open
  }

  std::string today_key() {
    auto number = [&](int n) { return std::to_string(below(n)); };
    switch (below(11)) {
      case 0: return "\x1b[1;" + number(9) + std::string(1, "ABCDHFPQRS"[below(10)]);
      case 1: return "\x1b[" + number(25) + ";" + number(9) + "~";
      case 2: return "\x1bO" + number(9) + std::string(1, "ABCDHFPQRS"[below(10)]);
      case 3: {  // any CSI: parameter and intermediate bytes, then a final byte
        std::string seq = "\x1b[";
        for (int n = below(6); n > 0; --n) seq += static_cast<char>(0x30 + below(16));
        if (below(4) == 0) seq += static_cast<char>(0x20 + below(16));
        return seq + static_cast<char>(0x40 + below(63));
      }
      case 4: {  // a string sequence, ended by BEL or ST
        std::string seq = "\x1b" + std::string(1, "]P_^X"[below(5)]);
        for (int n = below(8); n > 0; --n) seq += printable();
        return seq + (below(2) == 0 ? "\x07" : "\x1b\\");
      }
      case 5: return "\x1b[<" + number(3) + ";" + number(90) + ";" + number(30) + std::string(1, "Mm"[below(2)]);
      case 6: return "\x1b[200~" + printable() + control() + printable() + "\x1b[201~";
      case 7: return "\x1b\x1b[" + std::string(1, "ABCD"[below(4)]);
      case 8: return "\x1b\x1f";  // redo
      case 9: return "\x1b[" + std::string(below(60), '1') + "~";
      default: {
        static const char* const named[] = {"redo", "recover-file", "reread-file", "undo"};
        return std::string("\x1bx") + named[below(4)] + "\r";
      }
    }
  }

  std::string printable() { return std::string(1, static_cast<char>(' ' + below(95))); }

  // é, 中, a combining mark, an emoji, U+202E.
  std::string character() {
    static const char* const chars[] = {"\xC3\xA9", "\xC3\x89", "\xE4\xB8\xAD", "\xCC\x81", "\xF0\x9F\x98\x80",
                                        "\xE2\x80\xAE"};
    return chars[below(6)];
  }

  std::string control() {
    char c = static_cast<char>(1 + below(31));
    if (c == '\x15' && last_was_u_) c = '\x06';  // ^U^U multiplies the count: once is enough
    last_was_u_ = c == '\x15';
    return std::string(1, c);
  }

  std::mt19937 rng_;
  bool utf8_;
  bool today_;
  bool last_was_u_ = false;
};

struct Run {
  const char* name;
  int rows, cols;
  bool restricted;
  bool utf8 = false;
  bool journal = false;  // today's keys, resizes and the crash journal, on a CR LF file
  int chunks = 2000;
};

// The point never stops inside a character.
bool point_on_a_character_boundary() {
  const Line* lp = curwp->point_line;
  int pos = 0;
  while (pos < curwp->point_offset) pos = next_char(lp->text(), lp->length(), pos);
  return pos == curwp->point_offset;
}

// A buffer's whole text as its journal holds it, narrowed-away lines included unless
// only the narrowed text is asked for (as a narrowed buffer is written).
JournalLines whole_text(const Buffer* bp, bool narrowed = false) {
  JournalLines lines;
  auto add = [&](const Line* lp) { lines.emplace_back(lp->text(), static_cast<std::size_t>(lp->length())); };
  for (const Line* lp = bp->narrow_top; lp != nullptr && !narrowed; lp = lp->next) add(lp);
  for (const Line* lp = bp->header->next; lp != bp->header; lp = lp->next) add(lp);
  for (const Line* lp = bp->narrow_bottom; lp != nullptr && !narrowed; lp = lp->next) add(lp);
  return lines;
}

// Whether a text is its buffer's file as read, in either line-end form: a command may
// call a buffer changed that changed nothing, and then no journal is owed.
bool text_is_on_disk(const Buffer* bp, const JournalLines& text) {
  std::ifstream in(bp->file_name, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const char* end : {"\n", "\r\n"}) {
    std::string joined;
    for (std::size_t i = 0; i < text.size(); ++i) joined += (i == 0 ? "" : end) + text[i];
    if (bytes == joined || bytes == joined + end) return true;  // with a final line end or without
  }
  return false;
}

// Every journal in dir replays, as of its last flush, to the text of a buffer, and every
// changed buffer that keeps a journal and differs from its file has one (between keys
// every change is flushed).
::testing::AssertionResult journals_match_buffers(const std::string& dir) {
  wait_for_syncs();
  std::vector<JournalLines> replayed;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(e.path(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    JournalHeader header;
    std::size_t body = 0;
    JournalStatus status = read_journal_header(bytes, &header, &body);
    JournalLines lines;
    int64_t flushed = 0;
    // A small text starts its journal whole; a cipher's records are the crypt tests' part.
    if (status == JOURNAL_OK && (header.enciphered || !journal_starts_whole(bytes, body))) continue;
    if (status == JOURNAL_OK) status = replay_journal(bytes, body, lines, &flushed);
    if (status != JOURNAL_OK)
      return ::testing::AssertionFailure() << e.path() << " is " << journal_status_text(status);
    replayed.push_back(lines);
  }
  for (const JournalLines& lines : replayed) {
    bool found = false;
    for (const Buffer* bp = bheadp; bp != nullptr && !found; bp = bp->next) found = whole_text(bp) == lines;
    if (!found)
      return ::testing::AssertionFailure() << "a journal holds a text no buffer has: "
                                           << ::testing::PrintToString(lines);
  }
  for (const Buffer* bp = bheadp; bp != nullptr; bp = bp->next) {
    bool journaled = (bp->flags & BUF_CHANGED) && !(bp->flags & BUF_INVISIBLE) && bp->file_name[0] != '\0' &&
                     !(bp->modes & MODE_CRYPT);
    if (!journaled) continue;
    JournalLines text = whole_text(bp);
    bool found = text_is_on_disk(bp, text) || text_is_on_disk(bp, whole_text(bp, true));
    for (const JournalLines& lines : replayed) found = found || lines == text;
    if (!found)
      return ::testing::AssertionFailure() << "no journal holds the text of " << bp->name << " (file "
                                           << bp->file_name << "): " << ::testing::PrintToString(text);
  }
  return ::testing::AssertionSuccess();
}

class RandomKeys : public ::testing::TestWithParam<Run>, protected EmptyHome {
 protected:
  std::unique_ptr<EditorHarness> ed;
  TempDir state{"random-journal"};
  std::optional<ScopedEnv> state_env;
  std::string journal_dir = state.path() + "/quill";

  void SetUp() override {
    if (!GetParam().journal) return;
    state_env.emplace("XDG_STATE_HOME", state.path());
    use_crash_journal();
  }
  void TearDown() override {
    ed.reset();
    if (GetParam().journal) stop_crash_journal();
  }

  void start() {
    ed.reset();  // one editor at a time: they share the globals
    HarnessOptions options;
    options.rows = GetParam().rows;
    options.cols = GetParam().cols;
    if (GetParam().restricted) options.args = {"-r"};
    if (GetParam().journal) {
      options.args = {dir.file("dos-txt", "one\r\ntwo\r\n\r\nthree")};  // CR LF, no final line end
    }
    options.utf8 = GetParam().utf8;
    ed = std::make_unique<EditorHarness>(options);
  }
};

TEST_P(RandomKeys, LeaveTheEditorSound) {
  // QUILL_KEY_SEED runs another seed, to hunt beyond the fixed one.
  const char* other = std::getenv("QUILL_KEY_SEED");
  const unsigned key_seed = other != nullptr ? static_cast<unsigned>(std::strtoul(other, nullptr, 10)) : 20261222;
  const int chunks = GetParam().chunks;
  constexpr int keys_per_chunk = 12;
  KeyGenerator gen(key_seed, GetParam().utf8, GetParam().journal);
  start();
  std::string recent;
  for (int n = 0; n < chunks; ++n) {
    std::string keys;
    std::size_t cut = 0;  // where a resize comes: between keys, as a sequence arrives whole
    int cut_key = GetParam().journal && gen.below(8) == 0 ? gen.below(keys_per_chunk + 1) : -1;
    for (int k = 0; k < keys_per_chunk; ++k) {
      if (k == cut_key) cut = keys.size();
      keys += gen.key();
    }
    if (cut_key == keys_per_chunk) cut = keys.size();
    recent = recent.size() > 400 ? recent.substr(recent.size() - 200) + keys : recent + keys;
    // Aborts end whatever prompt is open, so that the checks see the editor between
    // commands (a command may switch buffers for the length of its questions).
    if (cut_key >= 0) {  // a resize, maybe with a prompt open
      ed->type(keys.substr(0, cut));
      int rows = 3 + gen.below(40), cols = 3 + gen.below(100);
      if (!ed->exited()) ed->resize(rows, cols);
      keys.erase(0, cut);
    }
    if (!ed->exited()) ed->type(keys + "\x07\x07\x07");
    if (ed->exited()) {
      start();
      recent.clear();
      continue;
    }
    SCOPED_TRACE("seed " + std::to_string(key_seed) + ", chunk " + std::to_string(n));
    ASSERT_TRUE(invariants::buffers_sound()) << ::testing::PrintToString(recent) << "\n" << ed->rows_text();
    ASSERT_TRUE(invariants::windows_tile()) << ::testing::PrintToString(recent) << "\n" << ed->rows_text();
    if (GetParam().utf8) {
      ASSERT_TRUE(point_on_a_character_boundary()) << ::testing::PrintToString(recent) << "\n" << ed->rows_text();
    }
    if (GetParam().journal) {
      ASSERT_TRUE(journals_match_buffers(journal_dir)) << ::testing::PrintToString(recent) << "\n" << ed->rows_text();
    }
    if (GetParam().restricted) {
      for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        FAIL() << "a restricted editor wrote " << e.path().filename() << "\n" << ::testing::PrintToString(recent);
    }
    if (n % 100 == 99) {  // the text stays small: killed as typed where the journal must see it
      if (GetParam().journal)
        ed->type("\x18>\x1b<\x1b \x1b>\x17\x07");
      else
        EditorHarness::set_text("");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, RandomKeys,
                         ::testing::Values(Run{"Usual", 24, 80, false}, Run{"Restricted", 24, 80, true},
                                           Run{"Tiny", 4, 3, false}, Run{"Utf8", 24, 80, false, true},
                                           Run{"Utf8Tiny", 4, 3, false, true},
                                           // each chunk of these waits for a disk sync
                                           Run{"Journal", 24, 80, false, false, true, 500},
                                           Run{"JournalUtf8", 24, 80, false, true, true, 500}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
