// The generated text the file benchmarks share: lines of words of varied length, a word
// that occurs once near the end, and an end mark on the last line.
#pragma once
#include <fstream>
#include <iterator>
#include <string>

inline const char* const END_MARK = "END-OF-FILE-MARK";
// The search case looks for a word that occurs once, on this line of the 100 MB file.
inline constexpr long NEEDLE_LINE = 1470000;
inline const char* const NEEDLE = "zebrafish";
inline const char* const NEEDLE_MARK = "NEEDLE-LINE-MARK";

// Lines of words of varied length; the last one carries the end mark.
inline void make_text(const std::string& path, long bytes, long lines) {
  static const char* words[] = {"alpha", "beta", "gamma", "delta", "render", "window", "buffer",
                                "line",  "of",   "the",   "and",   "column", "screen", "update"};
  std::ofstream out(path, std::ios::binary);
  long average = bytes / lines;  // with its line end
  unsigned state = 12345;
  std::string line;
  out << "the first line of the file\n";  // what the save case looks for after its change
  for (long n = 2; n < lines; ++n) {
    state = state * 1103515245u + 12345u;
    long want = average <= 1 ? 0 : static_cast<long>((state >> 16) % static_cast<unsigned>(2 * average - 1));
    line.clear();
    while (static_cast<long>(line.size()) < want) {
      state = state * 1103515245u + 12345u;
      line += words[(state >> 16) % std::size(words)];
      line += ' ';
    }
    line.resize(static_cast<std::size_t>(want));
    if (n == NEEDLE_LINE) line = std::string(NEEDLE) + " " + NEEDLE_MARK;
    out << line << '\n';
  }
  out << END_MARK << '\n';
}

