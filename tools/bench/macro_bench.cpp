// What the macro interpreter costs: a procedure counting to one million in a !while
// loop, and one building a 100,000-line buffer with insert-string and newline, run
// in-process on a terminal that draws nothing. Beside them the same loops in Vim script
// (vim -u NONE -es), timed in the same run when vim is installed.
//
//   quill_bench_macro [iterations] [lines]     (defaults 1000000 and 100000)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "commands/buffercmds.h"
#include "core/editor.h"
#include "base/globals.h"
#include "display/display.h"
#include "dispatch/macro/eval.h"
#include "dispatch/macro/procedure.h"
#include "platform/keyinput.h"
#include "platform/terminal.h"
#include "text/buffer.h"
#include "base/chartab.h"
#include "text/line.h"
#include "vim_peer.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A terminal of 80x24 that shows nothing and is never asked for a key.
int null_open() {
  term.last_row = term.max_row = 23;
  term.ncol = term.max_col = 80;
  return 0;
}
void null_void() {}
int null_int() { return 0; }
void null_int_arg(int) {}
void null_move(int, int) {}
int null_name(const char*) { return 0; }
int null_getc() { return abortc; }

void start_editor() {
  reset_globals();
  keyinput_reset();
  term = Terminal{};
  term.op_open = null_open;
  term.op_close = term.op_keypad_on = term.op_keypad_off = null_void;
  term.op_getc = null_getc;
  term.op_putc = null_int_arg;
  term.op_flush = null_int;
  term.op_move = null_move;
  term.op_erase_eol = term.op_erase_page = term.op_erase_page_alt = term.op_beep = null_void;
  term.op_reverse = term.op_set_fore = term.op_set_back = null_int_arg;
  term.op_resolution = null_name;
  vtinit();
  edinit("main");
  varinit();
  initchars();
}

// Seconds one run of the lines as a procedure takes, and its status.
double time_procedure(const std::vector<std::string>& lines, int& status) {
  Buffer* bp = bfind("[bench]", TRUE, BUF_INVISIBLE);
  bclear(bp);
  for (const std::string& l : lines) addline(bp, l.c_str());
  auto start = Clock::now();
  status = dobuf(bp);
  return seconds_since(start);
}

int buffer_lines(Buffer* bp) {
  int n = 0;
  for (Line* lp = bp->first(); lp != bp->header; lp = lp->next) ++n;
  return n;
}

// What the build loop must leave: its lines of text, and the empty line after them.
bool built_as_asked(Buffer* bp, long lines) {
  long n = 0;
  for (Line* lp = bp->first(); lp != bp->header; lp = lp->next, ++n) {
    std::string_view text(lp->text(), static_cast<std::size_t>(lp->length()));
    if (text != (n < lines ? "line of text" : "")) return false;
  }
  return n == lines + 1;
}

void row(const char* what, double quill, double vim) {
  if (vim >= 0)
    std::printf("%-44s %9.3f s %9.3f s %7.2fx\n", what, quill, vim, vim / quill);
  else
    std::printf("%-44s %9.3f s %11s\n", what, quill, "-");
}

}  // namespace

int main(int argc, char** argv) {
  long iterations = argc > 1 ? std::atol(argv[1]) : 1000000;
  long lines = argc > 2 ? std::atol(argv[2]) : 100000;
  std::string count = std::to_string(iterations);
  std::string total = std::to_string(lines);

  start_editor();
  int status = FALSE;
  double loop = time_procedure({"set %i 0", "!while &les %i " + count, "  set %i &add %i 1", "!endwhile"}, status);
  if (status != TRUE || std::string(getval("%i")) != count) {
    std::printf("the counting loop failed (status %d, %%i = %s)\n", status, getval("%i"));
    return 1;
  }
  double build = time_procedure({"set %i 0", "!while &les %i " + total, "  insert-string \"line of text\"", "  newline",
                                 "  set %i &add %i 1", "!endwhile"},
                                status);
  if (status != TRUE || !built_as_asked(curbp, lines)) {
    std::printf("building the buffer failed (status %d, %d lines, the first \"%.*s\")\n", status, buffer_lines(curbp),
                curbp->first()->length(), curbp->first()->text());
    return 1;
  }

  double vim_loop = -1, vim_build = -1, vim_start = -1;
  VimPeer vim;
  if (vim.available()) {
    vim_start = vim.seconds("");
    // A loop that stopped short makes vim fail (:cquit), which leaves its figure out.
    vim_loop = vim.seconds("let i = 0\nwhile i < " + count + "\n  let i += 1\nendwhile\nif i != " + count +
                           " | cquit | endif\n");
    vim_build = vim.seconds("let i = 0\nwhile i < " + total + "\n  call append(line('$'), 'line of text')\n  let i += 1\n" +
                            "endwhile\nif line('$') != " + total + " + 1 | cquit | endif\n");
  }

  std::printf("%-44s %11s %11s %8s\n", "", "quill", "vim -es", "ratio");
  row(("!while " + count + " times: set %i &add %i 1").c_str(), loop, vim_loop);
  row(("build " + total + " lines: insert-string, newline").c_str(), build, vim_build);
  if (vim_start >= 0) std::printf("(vim times include its start-up, %.3f s alone)\n", vim_start);
  return 0;
}
