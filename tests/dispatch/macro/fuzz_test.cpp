// Macro text is untrusted input: thousands of seeded random and mutated command lines
// and procedures run through the interpreter must end without a crash, an overrun or a
// hang. Every run is bounded by an abort key typed ahead of it, which the interpreter
// finds while it loops; keys that read the keyboard otherwise ("@" arguments, the
// debugger, execute-named-command, exit) are kept out of the vocabulary. A numeric
// argument that an expression computes could make one insertion command run for ever,
// so the leading token of a line is a plain word or a small number.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "dispatch/macro/macro_fixture.h"

using namespace macro_test;

namespace {

using Lines = std::vector<std::string>;

const std::vector<std::string> vocabulary = {
    // commands and procedures
    "next-line", "previous-line", "forward-character", "backward-character", "beginning-of-file", "end-of-file",
    "insert-string", "newline", "set", "store-procedure", "run", "execute-procedure", "execute-buffer",
    "delete-previous-character", "kill-to-end-of-line", "yank", "bind-to-key", "macro-to-key", "unbind-key",
    "execute-command-line", "fz", "t", "[fz]", "main", "no-such-command",
    // directives, labels and comments
    "!if", "!else", "!endif", "!goto", "!return", "!endm", "!while", "!endwhile", "!break", "!force", "!ifx", "!e", "!",
    "*top", "*t", "*", ";", "; comment",
    // values
    "%i", "%j", "%", "%%", "$status", "$rval", "$fillcol", "$curcol", "$nosuch", "$", "&add", "&sub", "&times",
    "&divide", "&mod", "&equ", "&les", "&not", "&and", "&cat", "&mid", "&left", "&ind", "&len", "&bogus", "&",
    "#main", "#fz", "#", "TRUE", "FALSE", "0", "1", "3", "-1", "-2", "100",
    "\"str ing\"", "\"", "\"unclosed", "2147483647", "-2147483648", "~", "~\"", "~~", "a~ b", "~t~n~e", "^X^A", "^XQ", "M-x", "FN^", "^",
    "\x80\xff", "\t"};

// Procedures that use every directive correctly: the mutator breaks them.
const std::vector<Lines> templates = {
    {"set %i 0", "!while &les %i 5", "  insert-string x", "  set %i &add %i 1", "!endwhile"},
    {"set %i 0", "*top", "set %i &add %i 1", "!if &les %i 4", "!goto top", "!endif", "!return %i"},
    {"store-procedure p %a %b", "insert-string %a", "insert-string %b", "!endm", "p one two", "run p"},
    {"!if FALSE", "  !while TRUE", "    !break", "  !endwhile", "!else", "  insert-string y", "!endif"},
    {"set %j 0", "!while TRUE", "  set %j &add %j 1", "  !if &equ %j 3", "    !break", "  !endif", "!endwhile",
     "!force previous-line", "newline"},
};

class Generator {
 public:
  explicit Generator(unsigned start) : rng_(start) {}

  int below(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }
  const std::string& word() { return vocabulary[below(static_cast<int>(vocabulary.size()))]; }

  std::string random_line() {
    std::string line;
    if (below(4) == 0) line += std::string(below(3), ' ');
    int tokens = 1 + below(below(8) == 0 ? 60 : 6);
    for (int i = 0; i < tokens; ++i) {
      if (i > 0) line += below(6) == 0 ? "\t" : " ";
      line += below(40) == 0 ? std::string(150 + below(200), 'z') : word();
    }
    return line;
  }

  Lines random_procedure() {
    Lines lines(1 + below(12));
    for (auto& l : lines) l = random_line();
    return lines;
  }

  Lines mutated_procedure() {
    Lines lines = templates[below(static_cast<int>(templates.size()))];
    for (int m = 1 + below(4); m > 0; --m) {
      int at = below(static_cast<int>(lines.size()));
      std::string& l = lines[at];
      switch (below(7)) {
        case 0:  // any byte at all, NUL and 0x80-0xFF included
          if (!l.empty()) l[below(static_cast<int>(l.size()))] = static_cast<char>(below(256));
          break;
        case 1:
          if (!l.empty()) l.erase(below(static_cast<int>(l.size())), 1);
          break;
        case 2: l.insert(below(static_cast<int>(l.size()) + 1), " " + word() + " "); break;
        case 3: l.resize(below(static_cast<int>(l.size()) + 1)); break;
        case 4: lines.insert(lines.begin() + at, l); break;
        case 5:
          if (lines.size() > 1) lines.erase(lines.begin() + at);
          break;
        default: lines.insert(lines.begin() + at, random_line()); break;
      }
    }
    return lines;
  }

 private:
  std::mt19937 rng_;
};

bool computes_a_count(char c) { return (c >= '0' && c <= '9') || c == '"' || c == '#' || c == '$' || c == '%' || c == '&'; }

void keep_bounded(Lines& lines) {
  for (auto& l : lines) {
    for (char& c : l)
      if (c == '@') c = '?';  // "@" reads the keyboard in any argument
    std::size_t first = l.find_first_not_of(" \t");
    if (first != std::string::npos && computes_a_count(l[first])) {
      std::size_t end = l.find_first_of(" \t", first);
      l.replace(first, end == std::string::npos ? std::string::npos : end - first, "2");
    }
  }
}

std::string shown(const Lines& lines) {
  std::string all;
  for (const auto& l : lines) all += "  [" + l + "]\n";
  return all;
}

class Fuzz : public MacroTest {};

TEST_F(Fuzz, RandomAndMutatedMacroText) {
  constexpr unsigned fuzz_seed = 20240611;
  constexpr int cases = 5000;
  Generator gen(fuzz_seed);
  Buffer* fz = text_buffer("[fz]", {});
  bind_procedure(CTLX_Q_CODE, fz);

  for (int n = 0; n < cases; ++n) {
    Lines lines = n % 2 == 0 ? gen.random_procedure() : gen.mutated_procedure();
    keep_bounded(lines);
    SCOPED_TRACE("seed " + std::to_string(fuzz_seed) + ", case " + std::to_string(n) + ":\n" + shown(lines));

    if (n % 50 == 0) EditorHarness::set_text("");  // the text the runs edit stays small
    text_buffer("[fz]", lines);
    ed.type(CTLX_Q + "\x07");
    // A failure waits for a key before the editor goes on.
    for (int i = 0; i < 3 && exec_error; ++i) ed.type("\x07");

    ASSERT_FALSE(ed.exited());
    ASSERT_FALSE(exec_error);
    ASSERT_EQ(fz->exec_count, 0) << ed.rows_text();
    ASSERT_EQ(execlevel, 0);
    ASSERT_EQ(clexec, FALSE);
    ASSERT_EQ(mstore, FALSE);
    // A run may have rebound ^XQ; the next case needs it on the procedure.
    bind_procedure(CTLX_Q_CODE, fz);
  }
}

}  // namespace
