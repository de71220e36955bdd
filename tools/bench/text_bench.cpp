// What killing, yanking and undoing cost on large texts, what typing costs at the end
// of a very long file, and what filling one very long paragraph costs, beside vim's gqip.
// The editor runs in-process on the test harness's in-memory terminal; every figure is
// the time from typing the keys until the editor waits for the next one (one redraw
// included).
//
//   quill_bench_text
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "commands/motion.h"
#include "commands/regioncmds.h"
#include "base/globals.h"
#include "support/editor_harness.h"
#include "text/killring.h"
#include "text/linenum.h"
#include "text/undo.h"
#include "text/window.h"
#include "require.h"
#include "vim_peer.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::string ESC = "\x1b";

double seconds_for(EditorHarness& ed, const std::string& keys) {
  auto start = Clock::now();
  ed.type(keys);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Lines of 59 characters and their line ends, `bytes` in all.
std::string text_of_size(long bytes) {
  std::string line = "The quick brown fox jumps over the lazy dog, 0123456789 ab";
  std::string text;
  text.reserve(static_cast<std::size_t>(bytes) + 64);
  for (long i = 0; static_cast<long>(text.size()) < bytes; ++i) text += line + (i % 10 == 0 ? "!" : ".") + "\n";
  return text;
}

void bind_commands() {
  EditorHarness::bind(KEY_CTRL | 'W', killregion);
  EditorHarness::bind(KEY_CTRL | 'Y', yank);
  EditorHarness::bind(KEY_CTRL | '_', undo);
}

struct RegionTimes {
  double kill, undo, yank;
};

RegionTimes region_round(long bytes) {
  EditorHarness ed;
  bind_commands();
  std::string text = text_of_size(bytes);
  text.pop_back();  // the last line's end is the buffer's end
  EditorHarness::set_text("|" + text);
  const std::string whole = EditorHarness::buffer_text();
  curwp->mark_line[0] = curbp->header;  // the region is the whole text
  curwp->mark_offset[0] = 0;
  RegionTimes t;
  t.kill = seconds_for(ed, "\x17");
  require(EditorHarness::buffer_text().empty(), "kill-region left text behind");
  t.undo = seconds_for(ed, "\x1f");
  require(EditorHarness::buffer_text() == whole, "undo did not restore the killed text");
  t.yank = seconds_for(ed, ESC + ">" + "\x19");
  // Yanked at the end, the last line end of the text leaves the point on a line of its own.
  require(EditorHarness::buffer_text() == whole + "\n" + whole + "\n", "yank did not insert the killed text at the end");
  return t;
}

void report_regions() {
  RegionTimes one = region_round(1L << 20);
  RegionTimes ten = region_round(10L << 20);
  std::printf("region of 1 MB / 10 MB (seconds, ratio):\n");
  std::printf("  kill-region  %8.4f  %8.4f  %5.1f\n", one.kill, ten.kill, ten.kill / one.kill);
  std::printf("  undo it      %8.4f  %8.4f  %5.1f\n", one.undo, ten.undo, ten.undo / one.undo);
  std::printf("  yank it      %8.4f  %8.4f  %5.1f\n", one.yank, ten.yank, ten.yank / one.yank);
}

std::string numbered_lines(long count) {
  std::string text;
  text.reserve(static_cast<std::size_t>(count) * 12);
  for (long i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

void report_typing_at_the_end() {
  constexpr long lines = 1500000;
  EditorHarness ed;
  bind_commands();
  EditorHarness::set_text(numbered_lines(lines - 1) + "|last line");
  // What one line number costs when nothing is known about the buffer's lines.
  lnum_forget(curbp);
  auto start = Clock::now();
  int number = getlinenum(curbp, curwp->point_line);
  double walk = std::chrono::duration<double>(Clock::now() - start).count();

  const char* motions[] = {"\x02", "\x06", "\x01", "\x05"};  // ^B ^F ^A ^E
  std::string keys;
  for (int i = 0; i < 1000; ++i) keys += std::string(1, static_cast<char>('a' + i % 26)) + motions[i % 4];
  start = Clock::now();
  for (std::size_t i = 0; i < keys.size(); i += 2) ed.type(keys.substr(i, 2));
  double typing = std::chrono::duration<double>(Clock::now() - start).count();
  require(curwp->point_line->length() == 9 + 1000 && getlinenum(curbp, curwp->point_line) == lines,
          "the typed characters are not all on the last line");
  std::printf("typing 1,000 characters with a motion after each, on line %d of a %ld-line file:\n", number, lines);
  std::printf("  %.4f s in all, %.1f us per key; one line number counted from the first line: %.4f s\n",
              typing, typing / 2000 * 1e6, walk);
}

void report_undo_of_a_long_kill() {
  constexpr long lines = 1500000;
  constexpr long killed = 100000;
  EditorHarness ed;
  bind_commands();
  // Without a last line end (the buffer's end takes its place), as text comes from a file.
  auto buffer_of = [](long count) {
    std::string text = numbered_lines(count);
    text.pop_back();
    return text;
  };
  const std::string whole = buffer_of(lines);
  EditorHarness::set_text(whole);
  ed.type(ESC + ">");
  ed.type(ESC + std::to_string(killed) + "\x10");  // up 100,000 lines
  double kill = seconds_for(ed, ESC + std::to_string(killed) + "\x0b");
  require(EditorHarness::buffer_text() == buffer_of(lines - killed), "the last lines were not killed");
  int records = curbp->undo_count;
  double undo = seconds_for(ed, "\x1f");
  require(EditorHarness::buffer_text() == whole, "undo did not restore the killed lines");
  std::printf("the last %ld lines of a %ld-line file (%d undo records):\n", killed, lines, records);
  std::printf("  kill-to-end-of-line %.4f s, undo %.4f s\n", kill, undo);
}

// One paragraph of short lines (words of 1 to 8 letters, lines of 50 to 75 characters),
// `bytes` in all, the same on every run.
std::string paragraph_of_size(long bytes) {
  static const char* const words[] = {"a", "of", "the", "fox", "jumps", "quick", "brown", "dogs", "lazily", "overhead"};
  std::string text;
  text.reserve(static_cast<std::size_t>(bytes) + 128);
  unsigned seed = 1;
  auto next = [&seed] { return (seed = seed * 1103515245 + 12345) >> 16; };
  while (static_cast<long>(text.size()) < bytes) {
    std::size_t line_start = text.size();
    std::size_t width = 50 + next() % 26;
    while (text.size() - line_start < width) text += std::string(words[next() % 10]) + " ";
    text.back() = '\n';
  }
  return text;
}

std::vector<std::string> words_of(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

int widest_line() {
  int widest = 0;
  for (Line* lp = curbp->first(); lp != curbp->header; lp = lp->next) widest = std::max(widest, lp->length());
  return widest;
}

void report_fill_paragraph() {
  std::string text = paragraph_of_size(5L << 20);
  long lines = std::count(text.begin(), text.end(), '\n');
  EditorHarness ed;
  fillcol = 72;
  EditorHarness::set_text("|" + text);
  std::string before = EditorHarness::buffer_text();
  double fill = seconds_for(ed, ESC + "q");
  long filled = 0;
  for (Line* lp = curbp->first(); lp != curbp->header; lp = lp->next) ++filled;
  int widest = widest_line();
  require(widest <= fillcol, "fill-paragraph left a line of " + std::to_string(widest) + " characters");
  require(words_of(EditorHarness::buffer_text()) == words_of(before), "fill-paragraph changed the words");
  double undo = seconds_for(ed, "\x1f");
  require(EditorHarness::buffer_text() == before, "undo did not restore the paragraph");
  std::printf("fill-paragraph of %ld lines (%zu bytes) at fillcol 72: %ld lines, the widest %d; undo %.4f s\n", lines,
              text.size(), filled, widest, undo);

  std::filesystem::path file = std::filesystem::temp_directory_path() / ("quill-fill-" + std::to_string(getpid()) + ".txt");
  std::ofstream(file) << text;
  double vim_open = -1, vim_gq = -1;
  VimPeer vim;
  if (vim.available()) {
    vim_open = vim.seconds("", file.string());
    vim_gq = vim.seconds("set tw=72 nojoinspaces\nnormal! gqip\n", file.string());
  }
  std::filesystem::remove(file);
  if (vim_gq < 0) {
    std::printf("  quill %.4f s (vim not available)\n", fill);
    return;
  }
  double vim_fill = vim_gq - vim_open;  // its start-up and reading of the file left out
  std::printf("  quill %.4f s, vim gqip %.4f s (%.4f s with its start-up and reading), vim/quill %.1fx\n", fill,
              vim_fill, vim_gq, vim_fill / fill);
}

}  // namespace

int main() {
  report_regions();
  report_typing_at_the_end();
  report_undo_of_a_long_kill();
  report_fill_paragraph();
  return 0;
}
