// Code in colour: quill with its syntax colours beside the peers with theirs (vim with
// `syntax on`, emacs with font-lock, nano with its C syntax file, kak with its
// highlighters), each in a pseudo-terminal of 120x40 (TERM=xterm-256color):
//   1. a 20 MiB C file opened and its end shown; for quill also the time until the end is
//      coloured, beside tree-sitter's own parse of the file, and the longest wait for a
//      key typed meanwhile;
//   2. 1,000 characters typed into the middle of a 100 KB C file, each key waited for on
//      the screen: the time a key, quill with colouring and without;
//   3. the bytes quill sends for a page down of coloured C, beside the same page uncoloured.
//
//   quill_bench_syntax [runs] [programs]   (default 3 runs, every program installed)
#include <tree_sitter/api.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench_text.h"
#include "peers.h"
#include "pty_screen.h"
#include "syntax/grammar_table.h"

namespace {

constexpr int LIMIT_MS = 60000;
const char* const MIDDLE_MARK = "MIDDLE-OF-FILE-MARK";
constexpr int TYPED = 1000;
constexpr int TYPED_LINE = 40;  // a Return after so many characters


class Session {
 public:
  Session(const std::vector<std::string>& args, const std::string& home)
      : pty_({.rows = ROWS, .cols = COLS, .utf8 = true, .answer_queries = true}, args, [&home] { enter_home(home, "xterm-256color", "C"); }) {}

  void send(const std::string& keys) { pty_.send(keys); }

  // Reads until done() holds; false at the time limit or the end.
  template <typename Done>
  bool wait(Done done, int limit_ms = LIMIT_MS) {
    auto limit = Clock::now() + std::chrono::milliseconds(limit_ms);
    while (Clock::now() < limit) {
      if (done()) return true;
      if (!pump(20)) return false;
    }
    return false;
  }
  bool wait_for(const std::string& text) {
    return wait([&] { return row_with(text) >= 0; });
  }

  int row_with(const std::string& text) const {
    std::vector<std::string> rows = pty_.rows();
    for (int r = 0; r < ROWS; ++r)
      if (rows[r].find(text) != std::string::npos) return r;
    return -1;
  }
  bool coloured(int row, int col) const { return pty_.coloured(row, col); }
  std::string screen() const {
    std::string out;
    for (const std::string& row : pty_.rows()) out += "   |" + row + "\n";
    return out;
  }

  // Reads until nothing more comes for quiet_ms; the bytes that came.
  long drain(int quiet_ms) {
    long bytes = 0;
    for (;;) {
      std::string got;
      if (!pty_.read_some(quiet_ms, &got) || got.empty()) return bytes;
      pty_.render(got.data(), got.size());
      bytes += static_cast<long>(got.size());
    }
  }
  // Waits for the first bytes after a key: how long the key waited for an answer.
  double answer_ms() {
    auto t0 = Clock::now();
    std::string got;
    while (got.empty() && ms_since(t0) < LIMIT_MS)
      if (!pty_.read_some(50, &got)) break;
    pty_.render(got.data(), got.size());
    return ms_since(t0);
  }
  double elapsed_ms() const { return pty_.elapsed_ms(); }

 private:
  bool pump(int timeout_ms) {
    std::string got;
    bool open = pty_.read_some(timeout_ms, &got);
    pty_.render(got.data(), got.size());
    return open;
  }
  PtyScreen pty_;
};

// C as people write it: comments, strings, structs, functions, preprocessor lines, in
// pieces of varied length so that no two pages look alike.
void make_c(const std::string& path, long bytes) {
  std::ofstream out(path, std::ios::binary);
  out << "#include <stdio.h>\n#include <string.h>\n\n";
  long written = 0;
  bool middle_done = false;
  for (int n = 0; written < bytes; ++n) {
    std::string id = std::to_string(n);
    std::string chunk = "/* Sums the values of item " + id + ",\n";
    for (int k = 0; k < n % 5; ++k) chunk += " * skipping the empty ones of kind " + std::to_string(k * n) + ",\n";
    chunk += " */\nstruct item" + id + " {\n  const char *name;\n  int values[" + std::to_string(n % 9 + 1) +
             "];\n};\n\n#define LIMIT" + id + " " + std::to_string(n * 7) + "\nstatic int sum" + id +
             "(const struct item" + id + " *it) {\n  int total = 0;  // the running sum\n";
    for (int k = 0; k < n % 4; ++k)
      chunk += "  if (it->values[" + std::to_string(k) + "] > LIMIT" + id + ") return -" + std::to_string(k) + ";\n";
    chunk += "  printf(\"%s: %d\\n\", it->name, total);\n  return total;\n}\n\n";
    if (!middle_done && written >= bytes / 2) {
      chunk = "/* " + std::string(MIDDLE_MARK) + " */\n" + chunk;
      middle_done = true;
    }
    out << chunk;
    written += static_cast<long>(chunk.size());
  }
  out << "/* " << END_MARK << " */\n";
}

struct Program {
  const char* name;
  std::vector<std::string> command;
  std::string to_end;
  std::string to_middle;     // to the middle mark's line, ready to type
  std::string quit_changed;  // from typing, out without saving
};

std::vector<Program> programs(const std::string& quill) {
  const std::string ESC = "\x1b";
  return {
      {"quill", {quill, "-i$sterm", "^M"}, ESC + ">", "\x13" + std::string(MIDDLE_MARK) + "\r\x01\x0e", "\x18\x03y"},
      {"vim", {"vim", "-u", "NONE", "-i", "NONE", "-N", "-n", "-c", "syntax on"}, "G",
       "/" + std::string(MIDDLE_MARK) + "\rjI", ESC + ":q!\r"},
      {"emacs", {"emacs", "-nw", "-Q"}, ESC + ">", "\x13" + std::string(MIDDLE_MARK) + "\r\x01\x0e", "\x18\x03yes\r"},
      {"nano", {"nano", "--ignorercfiles", "--rcfile=/usr/share/nano/c.nanorc"}, ESC + "/",
       "\x17" + std::string(MIDDLE_MARK) + "\r\x0e\x01", "\x18n"},
      {"kak", {"kak"}, "gj", "/" + std::string(MIDDLE_MARK) + "\rjgh" + "i", ESC + ":q!\r"},
  };
}

// tree-sitter's own parse of the whole file, in memory.
double parse_ms(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const GrammarEntry* c = nullptr;
  for (int i = 0; i < grammar_count; ++i)
    if (std::string(grammar_table[i].name) == "c") c = &grammar_table[i];
  TSParser* parser = ts_parser_new();
  ts_parser_set_language(parser, c->language());
  auto t0 = Clock::now();
  TSTree* tree = ts_parser_parse_string(parser, nullptr, text.data(), static_cast<uint32_t>(text.size()));
  double ms = ms_since(t0);
  ts_tree_delete(tree);
  ts_parser_delete(parser);
  return ms;
}

struct OpenSample {
  double shown = -1, coloured = -1, longest_key = -1;
};

// The end shown, then (quill) keys sent every 20 ms until the end is coloured.
OpenSample open_to_end(const Program& p, const std::string& file, const std::string& home) {
  std::vector<std::string> args = p.command;
  // Over the default size limit (8 MiB): quill is asked to colour it all the same.
  if (std::string(p.name) == "quill") args.insert(args.end(), {"-i$synlimit", "33554432"});
  args.push_back(file);
  if (std::string(p.name) == "emacs") args.insert(args.begin() + 1, "--eval=(setq large-file-warning-threshold nil)");
  Session s(args, home);
  s.send(p.to_end);
  OpenSample out;
  if (!s.wait_for(END_MARK)) return out;
  out.shown = s.elapsed_ms();
  if (std::string(p.name) == "quill") {
    out.longest_key = 0;
    bool up = true;
    auto coloured = [&] {
      int row = s.row_with(END_MARK);
      return row >= 0 && s.coloured(row, 0);
    };
    while (!coloured() && s.elapsed_ms() < LIMIT_MS) {
      s.send(up ? "\x10" : "\x0e");  // a line up, then down: the cursor moves each time
      up = !up;
      out.longest_key = std::max(out.longest_key, s.answer_ms());
      s.drain(20);
    }
    out.coloured = coloured() ? s.elapsed_ms() : -1;
  }
  s.send(p.quit_changed);
  s.drain(100);
  return out;
}

// Each key waited for: the typed part of the current line appears on the screen.
double typing_ms_a_key(const Program& p, const std::vector<std::string>& extra, const std::string& file,
                       const std::string& home) {
  std::vector<std::string> args = p.command;
  args.insert(args.end(), extra.begin(), extra.end());
  args.push_back(file);
  Session s(args, home);
  if (!s.wait_for("#include <stdio.h>")) return -1;
  s.send(p.to_middle);
  s.drain(300);
  auto t0 = Clock::now();
  std::string line;
  int line_no = 0;
  for (int i = 0; i < TYPED; ++i) {
    std::string keys(1, static_cast<char>('a' + i % 26));
    if (line.empty()) keys = "Q" + std::to_string(line_no++) + "q" + keys;  // a line found by its start
    line += keys;
    bool breaks = static_cast<int>(line.size()) >= TYPED_LINE;
    s.send(keys);
    if (!s.wait_for(line)) {
      std::fprintf(stderr, "   %s: \"%s\" never shown\n%s", p.name, line.c_str(), s.screen().c_str());
      return -1;
    }
    if (breaks) {
      s.send("\r");
      line.clear();
    }
  }
  double ms = ms_since(t0) / TYPED;
  s.send(p.quit_changed);
  s.drain(100);
  return ms;
}

// Bytes of one page down (^V) from the top of the file, quill coloured or not.
long page_down_bytes(const std::string& quill, bool colours, const std::string& file, const std::string& home) {
  Session s({quill, "-i$syncolor", colours ? "TRUE" : "FALSE", file}, home);
  if (!s.wait_for("#include <stdio.h>")) return -1;
  s.drain(300);
  s.send("\x16");
  return s.drain(300);
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 3;
  std::string only = argc > 2 ? "," + std::string(argv[2]) + "," : "";
  char tmpl[] = "/tmp/quill-bench-syntax-XXXXXX";
  if (mkdtemp(tmpl) == nullptr) return 1;
  std::string dir = tmpl, home = dir + "/home";
  std::filesystem::create_directory(home);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::string big = dir + "/big.c", mid = dir + "/mid.c";
  make_c(big, 20L << 20);
  make_c(mid, 100L << 10);

  std::vector<Program> peers = chosen_peers(programs(QUILL_BINARY), only);
  int status = 0;

  std::vector<double> parse;
  for (int i = 0; i < runs; ++i) parse.push_back(parse_ms(big));
  double ts_ms = median(parse);
  std::printf("== a 20 MiB C file: open, go to the end\n   target: the end shown within 100 ms, "
              "coloured within 2 x tree-sitter's parse, no key waiting more than 10 ms\n"
              "   tree-sitter's own parse: %.1f ms\n", ts_ms);
  for (const Program& p : peers) {
    std::vector<double> shown, coloured, key;
    for (int i = 0; i < runs; ++i) {
      OpenSample o = open_to_end(p, big, home);
      shown.push_back(o.shown);
      coloured.push_back(o.coloured);
      key.push_back(o.longest_key);
    }
    std::printf("   %-6s end shown %8.1f ms", p.name, median(shown));
    if (std::string(p.name) == "quill")
      std::printf("  coloured %8.1f ms (x%.2f of the parse)  longest key %.1f ms", median(coloured),
                  median(coloured) / ts_ms, median(key));
    std::printf("\n");
  }

  std::printf("\n== 1,000 characters typed into the middle of a 100 KB C file, each key waited for\n"
              "   target: quill coloured at most 1.5 x uncoloured, and ahead of vim and emacs\n");
  std::map<std::string, double> per_key;
  for (const Program& p : peers) {
    std::vector<double> v;
    for (int i = 0; i < runs; ++i) v.push_back(typing_ms_a_key(p, {}, mid, home));
    per_key[p.name] = median(v);
    if (std::string(p.name) == "quill") {
      std::vector<double> plain;
      for (int i = 0; i < runs; ++i) plain.push_back(typing_ms_a_key(p, {"-i$syncolor", "FALSE"}, mid, home));
      per_key["quill uncoloured"] = median(plain);
    }
  }
  double ours = per_key.count("quill") ? per_key["quill"] : -1;
  for (const auto& [name, ms] : per_key)
    std::printf("   %-17s %6.3f ms a key  x%.2f of quill coloured\n", name.c_str(), ms, ours > 0 ? ms / ours : 0);
  if (per_key.count("quill uncoloured"))
    std::printf("   quill coloured / uncoloured: x%.2f\n", ours / per_key["quill uncoloured"]);

  if (only.empty() || only.find(",quill,") != std::string::npos) {
    std::vector<double> on, off;
    for (int i = 0; i < runs; ++i) {
      on.push_back(static_cast<double>(page_down_bytes(QUILL_BINARY, true, mid, home)));
      off.push_back(static_cast<double>(page_down_bytes(QUILL_BINARY, false, mid, home)));
    }
    std::printf("\n== bytes sent for a page down of C\n   target: coloured at most 1.3 x uncoloured\n"
                "   coloured %.0f, uncoloured %.0f: x%.2f\n", median(on), median(off), median(on) / median(off));
    if (median(on) / median(off) > 1.3) status = 1;
  }
  std::filesystem::remove_all(dir);
  return status;
}
