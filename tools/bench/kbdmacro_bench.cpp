// What playing a keyboard macro costs: a macro of 1,000 keys that marks 99 lines of a
// 100,000-line buffer and moves on, played 10, 100 and 1,000 times, and a 100-key macro
// played 1,000 times. The cost is proportional to the keys played when the time per key
// stays the same in every row. The editor runs in-process on the test harness's
// in-memory terminal; beside it vim (vim -u NONE -es) plays a register doing the same
// edits, timed in the same run when vim is installed.
//
//   quill_bench_kbdmacro
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/editor_harness.h"
#include "require.h"
#include "vim_peer.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr long LINES = 100000;
const std::string BEGIN = "\x18(";
const std::string END = "\x18)";
const std::string PLAY = "\x18" "e";

std::string numbered_lines(long count) {
  std::string text;
  for (long i = 1; i <= count; ++i) text += "line " + std::to_string(i) + (i < count ? "\n" : "");
  return text;
}

// The keys of a macro of `keys` keys, end-macro's two included: groups of ten keys that
// put "x" before and "y" after a line and go to the start of the next one, then pairs
// of ^F ^B that change nothing.
struct Macro {
  std::string keys;
  long lines_marked;  // by one play
};

Macro macro_of(int keys) {
  const std::string group = "\x01x\x05y\x0e\x01\x06\x02\x06\x02";  // ^A x ^E y ^N ^A ^F ^B ^F ^B
  Macro m{"", 0};
  int body = keys - static_cast<int>(END.size());
  while (static_cast<int>(m.keys.size() + group.size()) <= body) {
    m.keys += group;
    ++m.lines_marked;
  }
  while (static_cast<int>(m.keys.size()) < body) m.keys += "\x06\x02";
  return m;
}

// The buffer after `marked` lines from the top were marked.
bool marked_as_expected(long marked) {
  std::string text = EditorHarness::buffer_text();
  std::size_t at = 0;
  for (long i = 1; i <= LINES; ++i) {
    std::string line = "line " + std::to_string(i);
    if (i <= marked) line = "x" + line + "y";
    if (text.compare(at, line.size(), line) != 0) return false;
    at += line.size() + 1;
  }
  return at == text.size() + 1;
}

// Seconds `plays` plays of a macro of `keys` keys take, checked by the text they leave.
double seconds_to_play(int keys, long plays) {
  EditorHarness ed;
  EditorHarness::set_text("|" + numbered_lines(LINES));
  Macro m = macro_of(keys);
  ed.type(BEGIN + m.keys + END);  // recording runs the keys once
  auto start = Clock::now();
  ed.type("\x15" + std::to_string(plays) + PLAY);
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  require(marked_as_expected(m.lines_marked * (plays + 1)),
          std::to_string(plays) + " plays of a " + std::to_string(keys) + "-key macro did not mark the lines");
  return seconds;
}

// The same edits in vim: a register marking 99 lines, played 1,000 times; the time to
// make the buffer alone is taken off. Negative when vim is missing or failed.
double vim_seconds(VimPeer& vim, long lines_per_play, long plays) {
  std::string setup = "call setline(1, map(range(1, " + std::to_string(LINES) + "), '\"line \" . v:val'))\n";
  std::string play = "let @q = repeat(\"Ix\\<Esc>Ay\\<Esc>j\", " + std::to_string(lines_per_play) + ")\n" +
                     "normal! gg\n" + "normal " + std::to_string(plays) + "@q\n";
  long marked = lines_per_play * plays;
  std::string check = "if getline(" + std::to_string(marked) + ") != 'xline " + std::to_string(marked) +
                      "y' || getline(" + std::to_string(marked + 1) + ") != 'line " + std::to_string(marked + 1) +
                      "' | cquit | endif\n";
  double base = vim.seconds(setup);
  double all = vim.seconds(setup + play + check);
  return base < 0 || all < 0 ? -1 : all - base;
}

void row(const char* what, long keys_played, double seconds) {
  std::printf("%-34s %10ld keys %9.4f s %8.2f us a key\n", what, keys_played, seconds, seconds / keys_played * 1e6);
}

}  // namespace

int main() {
  std::printf("keyboard macros on a %ld-line buffer:\n", LINES);
  row("1,000-key macro, 10 plays", 1000L * 10, seconds_to_play(1000, 10));
  row("1,000-key macro, 100 plays", 1000L * 100, seconds_to_play(1000, 100));
  double quill = seconds_to_play(1000, 1000);
  row("1,000-key macro, 1,000 plays", 1000L * 1000, quill);
  row("100-key macro, 1,000 plays", 100L * 1000, seconds_to_play(100, 1000));

  VimPeer vim;
  if (!vim.available()) return 0;
  double peer = vim_seconds(vim, macro_of(1000).lines_marked, 1000);
  if (peer < 0) {
    std::printf("(vim failed to play its register: no figure)\n");
    return 0;
  }
  std::printf("the same 99,000 lines marked by vim, a register played 1,000 times: %.4f s "
              "(vim/quill x%.2f)\n", peer, peer / quill);
  return 0;
}
