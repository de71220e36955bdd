// Keys are untrusted input: seeded random typing through the real key readers and
// command loop, every bound command and every prompt included, must never crash, overrun
// or leave the buffers and windows inconsistent. The editor runs in an empty directory
// that is also HOME, and no "/" or "." is ever typed, so every file name it can be given
// names a file in that directory; one run is in restricted mode, with the file commands
// off, and two type UTF-8 text (where the point must also stay on character boundaries).
// An exit typed by chance starts a fresh editor.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "base/globals.h"
#include "support/editor_harness.h"
#include "support/invariants.h"
#include "support/scoped_fs.h"
#include "text/charset.h"
#include "text/line.h"

namespace {

class KeyGenerator {
 public:
  // utf8: some keys are also whole UTF-8 characters of two to four bytes.
  KeyGenerator(unsigned first, bool utf8) : rng_(first), utf8_(utf8) {}

  // One key's bytes, weighted towards what editing looks like. Counts stay modest (no
  // runs of ^U), so that no repeated command takes long.
  std::string key() {
    std::string k = any_key();
    for (char& c : k)
      if (c == '/' || c == '.') c = '-';  // no path, and no ".." to complete into a parent
    return k;
  }

 private:
  std::string any_key() {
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

  int below(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }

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
  bool last_was_u_ = false;
};

struct Run {
  const char* name;
  int rows, cols;
  bool restricted;
  bool utf8 = false;
};

// The point never stops inside a character.
bool point_on_a_character_boundary() {
  const Line* lp = curwp->point_line;
  int pos = 0;
  while (pos < curwp->point_offset) pos = next_char(lp->text(), lp->length(), pos);
  return pos == curwp->point_offset;
}

class RandomKeys : public ::testing::TestWithParam<Run>, protected EmptyHome {
 protected:
  std::unique_ptr<EditorHarness> ed;

  void start() {
    ed.reset();  // one editor at a time: they share the globals
    HarnessOptions options;
    options.rows = GetParam().rows;
    options.cols = GetParam().cols;
    if (GetParam().restricted) options.args = {"-r"};
    options.utf8 = GetParam().utf8;
    ed = std::make_unique<EditorHarness>(options);
  }
};

TEST_P(RandomKeys, LeaveTheEditorSound) {
  // QUILL_KEY_SEED runs another seed, to hunt beyond the fixed one.
  const char* other = std::getenv("QUILL_KEY_SEED");
  const unsigned key_seed = other != nullptr ? static_cast<unsigned>(std::strtoul(other, nullptr, 10)) : 20261222;
  constexpr int chunks = 2000;
  constexpr int keys_per_chunk = 12;
  KeyGenerator gen(key_seed, GetParam().utf8);
  start();
  std::string recent;
  for (int n = 0; n < chunks; ++n) {
    std::string keys;
    for (int k = 0; k < keys_per_chunk; ++k) keys += gen.key();
    recent = recent.size() > 400 ? recent.substr(recent.size() - 200) + keys : recent + keys;
    // Aborts end whatever prompt is open, so that the checks see the editor between
    // commands (a command may switch buffers for the length of its questions).
    ed->type(keys + "\x07\x07\x07");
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
    if (GetParam().restricted) {
      for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        FAIL() << "a restricted editor wrote " << e.path().filename() << "\n" << ::testing::PrintToString(recent);
    }
    if (n % 100 == 99) EditorHarness::set_text("");  // the text stays small
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, RandomKeys,
                         ::testing::Values(Run{"Usual", 24, 80, false}, Run{"Restricted", 24, 80, true},
                                           Run{"Tiny", 4, 3, false}, Run{"Utf8", 24, 80, false, true},
                                           Run{"Utf8Tiny", 4, 3, false, true}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
