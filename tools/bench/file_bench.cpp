// Files, big and wide: quill and its peers (vim, emacs, nano, kak, when installed) open a
// generated file in a pseudo-terminal of 120x40 (TERM=xterm), go to its end and exit;
// save a changed 100 MB buffer, whose file is then read back; search it for a word near its end; and replace a word
// everywhere in it and save. Each run is timed from the fork to the exit, with the
// target screen really drawn (the text of the last line seen in the libvterm screen);
// peak memory is the child's from wait4. Runs alternate between the programs, so that
// the ratios are taken run by run and their medians reported.
//
//   quill_bench_files [runs] [programs] [cases]
//       default 5 runs, every program found (or a comma-separated list such as quill,vim),
//       every case (or a list of open, save, search, replace, script)
//
// The programs run with LANG=C, or with the locale QUILL_BENCH_LANG names (C.UTF-8).
// QUILL_BENCH_REF names a second quill binary, an earlier build, run as the program "ref"
// with quill's keys (tools/bench/compare.sh). QUILL_BENCH_NO_THP=1 runs every program with
// transparent huge pages disabled for it.
//
// tools/bench/file_bench.sh installs the peers first when they are missing.
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench_text.h"
#include "peers.h"
#include "pty_screen.h"
#include "run_program.h"

namespace {

constexpr int RUN_LIMIT_MS = 60000;
// The replace case replaces every "beta" of the 100 MB file with an 8-letter word.
const char* const REPLACED = "beta";
const char* const REPLACEMENT = "epsilons";

// One program in a pseudo-terminal of 120x40 (TERM=xterm) with HOME as its directory.
class Session {
 public:
  Session(const std::vector<std::string>& args, const std::string& home)
      : pty_({.rows = ROWS, .cols = COLS, .utf8 = true, .answer_queries = true}, args, [&home] {
          const char* lang = std::getenv("QUILL_BENCH_LANG");
          enter_home(home, "xterm", lang != nullptr ? lang : "C");
          // Inherited through exec: the programs run as on a system that gives no huge pages.
          if (std::getenv("QUILL_BENCH_NO_THP") != nullptr) prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
        }) {}

  void send(const std::string& keys) {
    if (!pty_.send(keys)) std::perror("write");
  }

  // Reads output until the screen holds `text`; false at the time limit or the end.
  bool wait_for(const std::string& text) {
    auto limit = Clock::now() + std::chrono::milliseconds(RUN_LIMIT_MS);
    while (Clock::now() < limit) {
      if (screen_has(text)) return true;
      if (!pump(100)) return false;
    }
    return false;
  }

  // Reads output until the program ends; its wall time and peak memory (KiB).
  bool wait_exit(double* ms, long* maxrss_kib) {
    auto limit = Clock::now() + std::chrono::milliseconds(RUN_LIMIT_MS);
    while (Clock::now() < limit) {
      if (pty_.reaped(maxrss_kib)) {
        *ms = pty_.elapsed_ms();
        return true;
      }
      pump(5);
    }
    return false;
  }

 private:
  bool pump(int timeout_ms) {
    std::string got;
    bool open = pty_.read_some(timeout_ms, &got);
    pty_.render(got.data(), got.size());
    return open;
  }

  bool screen_has(const std::string& text) const {
    for (const std::string& row : pty_.rows())
      if (row.find(text) != std::string::npos) return true;
    return false;
  }

  PtyScreen pty_;
};

// C source of about `bytes`: functions of indented statements and comments, ending with
// the end mark. Its number of lines.
long make_code(const std::string& path, long bytes) {
  static const char* statements[] = {"int count = 0;", "if (lp == nullptr) return FALSE;",
                                     "for (int i = 0; i < n; ++i) total += row[i];", "/* the next line */",
                                     "buffer->flags |= BUF_CHANGED;", "while (*s != '\\0') ++s;", "return status;"};
  std::ofstream out(path, std::ios::binary);
  unsigned seed = 4321;
  long written = 0, lines = 0;
  for (long fn = 0; written < bytes; ++fn, lines += 16) {
    std::string body = "static int function_" + std::to_string(fn) + "(struct buffer *buffer, int n)\n{\n";
    for (int i = 0; i < 12; ++i) {
      seed = seed * 1103515245u + 12345u;
      body += std::string(4 * (1 + (seed >> 16) % 3), ' ') + statements[(seed >> 20) % std::size(statements)] + "\n";
    }
    body += "}\n\n";
    out << body;
    written += static_cast<long>(body.size());
  }
  out << "/* " << END_MARK << " */\n";
  return lines + 1;
}

// Seven lines, one of them 5 MB, the others sharing 3 MB.
void make_wide(const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  for (int i = 0; i < 5; ++i) out << std::string(600 * 1024, static_cast<char>('a' + i)) << '\n';
  out << std::string(5 * 1024 * 1024, 'w') << '\n' << END_MARK << '\n';
}

struct Program {
  const char* name;
  std::vector<std::string> command;
  std::string to_end;      // keys that go to the end of the buffer
  std::string quit;        // keys that exit an unchanged buffer
  std::string change;      // keys that put an "x" at the start of the buffer
  bool replaces;           // ... in place of the first character rather than before it
  std::string save;        // keys that save it
  std::string saved_text;  // what the screen shows when it is saved
  std::string quit_changed;
  std::function<std::string(const std::string&)> search;  // keys that search forward for a word
  // Keys that replace every occurrence of a word after the start of the buffer.
  std::function<std::string(const std::string&, const std::string&)> replace;
};

// Return ends quill's search prompts as it ends the peers'; quill-esc (below) is the same
// with the default end, a lone ESC, which waits $escwait for the rest of a sequence.
Program quill_program(const char* name, const std::string& binary) {
  const std::string ESC = "\x1b";
  return {name, {binary, "-i$sterm", "^M"}, ESC + ">", "\x18\x03", "x", false, "\x18\x13", "[Wrote", "\x18\x03y",
          [](const std::string& w) { return "\x13" + w + "\r"; },
          [=](const std::string& a, const std::string& b) { return ESC + "r" + a + "\r" + b + "\r"; }};
}

std::vector<Program> programs(const std::string& quill) {
  const std::string ESC = "\x1b";
  const char* ref = std::getenv("QUILL_BENCH_REF");
  std::vector<Program> all = {
      quill_program("quill", quill),
      {"quill-esc", {quill}, ESC + ">", "\x18\x03", "x", false, "\x18\x13", "[Wrote", "\x18\x03y",
       [=](const std::string& w) { return "\x13" + w + ESC; },
       [=](const std::string& a, const std::string& b) { return ESC + "r" + a + ESC + b + ESC; }},
      {"vim", {"vim", "-u", "NONE", "-i", "NONE", "-N", "-n"}, "G", ":q!\r", "rx", true, ":w\r", "written", ":q!\r",
       [](const std::string& w) { return "/" + w + "\r"; },
       [](const std::string& a, const std::string& b) { return ":%s/" + a + "/" + b + "/g\r"; }},
      {"emacs", {"emacs", "-nw", "-Q"}, ESC + ">", "\x18\x03", "x", false, "\x18\x13", "Wrote", "\x18\x03yes\r",
       [=](const std::string& w) { return ESC + "xsearch-forward\r" + w + "\r"; },
       [=](const std::string& a, const std::string& b) { return ESC + "xreplace-string\r" + a + "\r" + b + "\r"; }},
      {"nano", {"nano", "--ignorercfiles"}, ESC + "/", "\x18", "x", false, "\x0f\r", "Wrote", "\x18n",
       [](const std::string& w) { return "\x17" + w + "\r"; },
       [](const std::string& a, const std::string& b) { return "\x1c" + a + "\r" + b + "\rA"; }},
      // Kakoune writes no message on the screen after its save: an echo after it shows when it is done.
      {"kak", {"kak", "-n"}, "gj", ":q!\r", "rx", true, ":w\r:echo SAVED-MARK\r", "SAVED-MARK", ":q!\r",
       [](const std::string& w) { return "/" + w + "\r"; },
       // Through :exec, as an ESC followed at once by the save's ":" would be read as alt-:.
       [](const std::string& a, const std::string& b) { return ":exec %{%s" + a + "<ret>c" + b + "<esc>}\r"; }},
  };
  if (ref != nullptr && *ref != '\0') all.insert(all.begin() + 1, quill_program("ref", ref));
  return all;
}

struct Sample {
  double ms = -1;
  long kib = 0;
};

// Emacs asks before it opens a file of more than 10 MiB; the answer must wait for the
// question, or it is taken as typing.
void answer_large_file(Session& s, const Program& p, const std::string& file) {
  if (std::string(p.name) != "emacs" || std::filesystem::file_size(file) <= (10u << 20)) return;
  if (s.wait_for("really open?")) s.send("y");
}

Sample open_to_end(const Program& p, const std::string& file, const std::string& home) {
  std::vector<std::string> args = p.command;
  args.push_back(file);
  Session s(args, home);
  answer_large_file(s, p, file);
  s.send(p.to_end);
  Sample out;
  if (!s.wait_for(END_MARK)) return out;
  s.send(p.quit);
  if (!s.wait_exit(&out.ms, &out.kib)) out.ms = -1;
  return out;
}

// The save alone: from the save keys to the confirmation on the screen.
Sample save_session(const Program& p, const std::string& original, const std::string& home) {
  std::string file = home + "/save.txt";
  std::filesystem::copy_file(original, file, std::filesystem::copy_options::overwrite_existing);
  std::string first;
  std::getline(std::ifstream(file), first);
  first.resize(12);
  std::string changed = first.substr(p.replaces ? 1 : 0);
  changed.insert(changed.begin(), 'x');
  std::vector<std::string> args = p.command;
  args.push_back(file);
  Session s(args, home);
  answer_large_file(s, p, file);
  s.send(p.change);
  Sample out;
  if (!s.wait_for(changed)) return out;
  auto t0 = Clock::now();
  s.send(p.save);
  if (!s.wait_for(p.saved_text)) return out;
  double ms = ms_since(t0);
  s.send(p.quit);
  double total;
  if (!s.wait_exit(&total, &out.kib)) s.send(p.quit_changed);
  out.ms = ms;
  return out;
}

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A save counts only when the file then holds the changed text.
Sample save_file(const Program& p, const std::string& original, const std::string& home) {
  Sample out = save_session(p, original, home);
  if (out.ms < 0) return out;
  std::string expected = file_text(original);
  if (p.replaces) expected.erase(0, 1);
  expected.insert(expected.begin(), 'x');
  if (file_text(home + "/save.txt") != expected) {
    std::printf("   %s: the saved file does not hold the changed text\n", p.name);
    out.ms = -1;
  }
  return out;
}

// Opens the file and waits for its first screen; then the time from the keys to the
// screen that shows `shown`.
Sample after_opening(const Program& p, const std::string& file, const std::string& home, const std::string& keys,
                     const std::string& shown, const std::string& quit) {
  std::vector<std::string> args = p.command;
  args.push_back(file);
  Session s(args, home);
  answer_large_file(s, p, file);
  Sample out;
  if (!s.wait_for("the first line of the file")) return out;
  auto t0 = Clock::now();
  s.send(keys);
  if (!s.wait_for(shown)) return out;
  double ms = ms_since(t0);
  s.send(quit);
  double total;
  if (!s.wait_exit(&total, &out.kib)) return out;
  out.ms = ms;
  return out;
}

Sample search_word(const Program& p, const std::string& file, const std::string& home) {
  return after_opening(p, file, home, p.search(NEEDLE), NEEDLE_MARK, p.quit);
}

// `out`, when the file then holds the original with every word replaced; else a failure.
Sample replaced_or_failed(const Program& p, const std::string& original, const std::string& file, Sample out) {
  if (out.ms < 0) return out;
  // Built in one pass: replacing in place would move the rest of 100 MB a million times.
  const std::string text = file_text(original), from = REPLACED, to = REPLACEMENT;
  std::string expected;
  std::size_t done = 0;
  for (std::size_t at = text.find(from); at != std::string::npos; done = at + from.size(), at = text.find(from, done))
    expected.append(text, done, at - done).append(to);
  expected.append(text, done, std::string::npos);
  if (file_text(file) != expected) {
    std::printf("   %s: the saved file does not hold the replaced text\n", p.name);
    out.ms = -1;
  }
  return out;
}

// The replace and the save after it, on a copy of the file.
Sample replace_and_save(const Program& p, const std::string& original, const std::string& home) {
  std::string file = home + "/replace.txt";
  std::filesystem::copy_file(original, file, std::filesystem::copy_options::overwrite_existing);
  Sample out = after_opening(p, file, home, p.replace(REPLACED, REPLACEMENT) + p.save, p.saved_text, p.quit);
  return replaced_or_failed(p, original, file, out);
}

// The same from a command file, as a script would run it: from the start to the exit.
Sample replace_from_command_file(const Program& p, const std::string& original, const std::string& home) {
  std::string file = home + "/replace.txt";
  std::filesystem::copy_file(original, file, std::filesystem::copy_options::overwrite_existing);
  std::ofstream(home + "/replace.cmd") << "find-file " << file << "\nreplace-string " << REPLACED << " "
                                       << REPLACEMENT << "\nsave-file\nexit-quill\n";
  Session s({p.command[0], "@" + home + "/replace.cmd", file}, home);
  Sample out;
  if (!s.wait_exit(&out.ms, &out.kib)) return Sample{};
  return replaced_or_failed(p, original, file, out);
}

// Runs the programs one after the other, their output thrown away (or, for the last, into
// `output`); their wall time, or -1 when one fails.
double run_ms(const std::vector<std::vector<std::string>>& commands, const std::string& output = "/dev/null") {
  auto t0 = Clock::now();
  for (std::size_t i = 0; i < commands.size(); ++i)
    if (!run_program(commands[i], 1, i + 1 == commands.size() ? output : "/dev/null")) return -1;
  return ms_since(t0);
}

// The median of differences, which may be negative (median() drops those as failures).
double median_of_differences(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

long median_kib(std::vector<Sample> v) {
  std::vector<double> k;
  for (const Sample& s : v)
    if (s.ms >= 0) k.push_back(static_cast<double>(s.kib));
  return static_cast<long>(median(k));
}

enum CaseKind { OPEN, SAVE, SEARCH, REPLACE, SCRIPT };

bool is_quill(const Program& p) { return std::string(p.name) == "quill" || std::string(p.name) == "ref"; }

struct Case {
  const char* name;
  std::string file;
  long bytes, lines;
  CaseKind kind;
  const char* issue;  // the issue's figures, for comparison
};

// quill-esc differs from quill only in how its prompts end: only the search tells. The
// command file is quill's own.
bool runs_case(const Program& p, const Case& c) {
  if (std::string(p.name) == "quill-esc") return c.kind == SEARCH;
  return c.kind != SCRIPT || is_quill(p);
}

// What each case runs, and the plain command it is measured beside.
Sample run_case(const Case& c, const Program& p, const std::string& home) {
  switch (c.kind) {
    case SAVE: return save_file(p, c.file, home);
    case SEARCH: return search_word(p, c.file, home);
    case REPLACE: return replace_and_save(p, c.file, home);
    case SCRIPT: return replace_from_command_file(p, c.file, home);
    default: return open_to_end(p, c.file, home);
  }
}

double baseline_ms(const Case& c, const std::string& copy) {
  switch (c.kind) {
    case SAVE: return run_ms({{"cp", c.file, copy}});
    case SEARCH: return run_ms({{"grep", "-c", NEEDLE, c.file}});
    case REPLACE:
    case SCRIPT: return run_ms({{"sed", "s/" + std::string(REPLACED) + "/" + REPLACEMENT + "/g", c.file}}, copy);
    default: return run_ms({{"cat", c.file}});
  }
}

const char* baseline_name(const Case& c) {
  switch (c.kind) {
    case SAVE: return "cp";
    case SEARCH: return "grep -c";
    case REPLACE:
    case SCRIPT: return "sed";
    default: return "cat";
  }
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 5;
  std::string only = argc > 2 ? "," + std::string(argv[2]) + "," : "";
  std::string only_cases = argc > 3 ? "," + std::string(argv[3]) + "," : "";
  char tmpl[] = "/tmp/quill-bench-files-XXXXXX";
  if (mkdtemp(tmpl) == nullptr) return 1;
  std::string dir = tmpl;
  std::string home = dir + "/home";
  std::filesystem::create_directory(home);

  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::printf("making the files in %s...\n", dir.c_str());
  std::vector<Case> cases = {
      {"100 MB, 1.5 M lines: open, go to the end", dir + "/big.txt", 100L << 20, 1500000, OPEN,
       "issue: vim 0.29 s / 115 MiB, emacs 0.38 s / 138 MiB, kak 0.32 s / 254 MiB, nano 0.70 s / 213 MiB; "
       "target 5 x cat, 1.4 x file size"},
      {"40 MB, 10 M short lines: open, go to the end", dir + "/short.txt", 40L << 20, 10000000, OPEN,
       "issue: emacs 0.36 s / 82 MiB, vim 0.44 s / 86 MiB; target 30 ns and 28 bytes a line beyond its text"},
      {"8 MB, 7 lines, one of 5 MB: open, go to the end", dir + "/wide.txt", 0, 7, OPEN,
       "issue: nano 0.08 s, vim 0.37 s, emacs 2.5 s; target 0.1 s"},
      {"20 MB of C: open, go to the end", dir + "/code.c", 20L << 20, 0, OPEN,
       "issue: earlier build 0.025 s, kak 0.105 s; target 0.03 s"},
      {"save the changed 100 MB buffer", dir + "/big.txt", 100L << 20, 1500000, SAVE, "target 2 x cp"},
      {"search the 100 MB buffer for a word on line 1,470,000 (time after opening)", dir + "/big.txt", 100L << 20,
       1500000, SEARCH, "issue: kak +0.35 s, vim +0.47 s, emacs +0.69 s, grep -c 0.065 s; target +0.1 s"},
      {"replace every 'beta' of the 100 MB buffer by an 8-letter word, then save", dir + "/big.txt", 100L << 20,
       1500000, REPLACE,
       "issue (1,000,888 matches): sed 0.61 s, nano 3.5 s, vim 4.4 s, kak 7.9 s, emacs 8.7 s; "
       "target 2 x sed, memory 2 x file size"},
      {"the same replace and save from a command file: start to exit", dir + "/big.txt", 100L << 20, 1500000,
       SCRIPT, "issue: 311 MB where typed 176 MB; target 2 x sed, memory 2 x file size"},
  };
  make_text(cases[0].file, cases[0].bytes, cases[0].lines);
  make_text(cases[1].file, cases[1].bytes, cases[1].lines);
  make_wide(cases[2].file);
  cases[3].lines = make_code(cases[3].file, cases[3].bytes);
  for (Case& c : cases) c.bytes = static_cast<long>(std::filesystem::file_size(c.file));

  std::vector<Program> peers = chosen_peers(programs(QUILL_BINARY), only);
  const char* ref = std::getenv("QUILL_BENCH_REF");
  bool ref_chosen = ref != nullptr && *ref != '\0' && (only.empty() || only.find(",ref,") != std::string::npos);
  if (ref_chosen && std::none_of(peers.begin(), peers.end(), [](const Program& p) { return std::string(p.name) == "ref"; }))
    return std::printf("FAILED: the earlier build %s is not there\n", ref), 1;

  const std::string copy = dir + "/copy.txt";
  int status = 0;  // 1 when a run of quill (or of the earlier build) failed
  static const char* const kind_names[] = {"open", "save", "search", "replace", "script"};
  for (const Case& c : cases) {
    if (!only_cases.empty() && only_cases.find("," + std::string(kind_names[c.kind]) + ",") == std::string::npos)
      continue;
    std::vector<double> base;
    for (int i = 0; i < runs; ++i) base.push_back(baseline_ms(c, copy));
    double base_ms = median(base);
    std::printf("\n== %s (%.1f MB, %ld lines)\n   %s\n   %s: %.1f ms\n", c.name, c.bytes / 1048576.0, c.lines,
                c.issue, baseline_name(c), base_ms);
    if (c.kind == SAVE) {
      // A safe save waits for the disk, which cp does not: the copy with its sync beside it.
      std::vector<double> synced;
      for (int i = 0; i < runs; ++i)
        synced.push_back(run_ms({{"cp", c.file, copy}, {"sync", copy}}));
      std::printf("   cp and sync of the copy: %.1f ms\n", median(synced));
    }

    // A program that misses the time limit once is not run again in this case: it would
    // only spend the limit each time.
    std::map<std::string, std::vector<Sample>> samples;
    for (int i = 0; i < runs; ++i)
      for (const Program& p : peers) {
        if (!runs_case(p, c)) continue;
        std::vector<Sample>& v = samples[p.name];
        if (!v.empty() && v.back().ms < 0) {
          v.push_back(Sample{});
          continue;
        }
        v.push_back(run_case(c, p, home));
      }

    const std::vector<Sample>& ours = samples["quill"];
    for (const Program& p : peers) {
      if (!runs_case(p, c)) continue;
      const std::vector<Sample>& v = samples[p.name];
      std::vector<double> ms, ratio, extra;
      for (std::size_t i = 0; i < v.size(); ++i) {
        ms.push_back(v[i].ms);
        if (!ours.empty() && v[i].ms > 0 && ours[i].ms > 0) {
          ratio.push_back(v[i].ms / ours[i].ms);
          extra.push_back(v[i].ms - ours[i].ms);
        }
      }
      long failures = std::count_if(ms.begin(), ms.end(), [](double x) { return x < 0; });
      if (failures > 0 && is_quill(p)) {
        std::printf("   FAILED: %s in %ld of %d runs\n", p.name, failures, runs);
        status = 1;
      }
      double m = median(ms);
      long kib = median_kib(v);
      if (m < 0) {
        std::printf("   %-9s failed (no target screen within %d s, or the file not saved)\n", p.name,
                    RUN_LIMIT_MS / 1000);
        continue;
      }
      std::printf("   %-9s %8.1f ms  %7.1f MiB  x%.2f of %s", p.name, m, kib / 1024.0, m / base_ms,
                  baseline_name(c));
      if (std::string(p.name) == "quill") {
        if (c.kind != SAVE) std::printf("  memory x%.2f of the file", kib * 1024.0 / static_cast<double>(c.bytes));
        if (c.kind == OPEN && c.lines >= 1000000)
          std::printf("  %.1f ns and %.1f bytes a line beyond the text", m * 1e6 / static_cast<double>(c.lines),
                      (kib * 1024.0 - static_cast<double>(c.bytes)) / static_cast<double>(c.lines));
      } else if (std::string(p.name) == "quill-esc" && !extra.empty()) {
        // Not a ratio: the wait for a lone ESC is a fixed time, whatever the search costs.
        std::printf("  ESC-ended minus Return-ended %+.1f ms (median of paired runs; target +100 ms)",
                    median_of_differences(extra));
      } else if (!ratio.empty()) {
        std::printf("  peer/quill x%.2f (median of paired runs)", median(ratio));
      }
      std::printf("\n");
      std::fflush(stdout);
    }
  }
  std::filesystem::remove_all(dir);
  return status;
}
