// Files, big and wide: quill and its peers (vim, emacs, nano, kak, when installed) open a
// generated file in a pseudo-terminal of 120x40 (TERM=xterm), go to its end and exit; and
// save a changed 100 MB buffer. Each run is timed from the fork to the exit, with the
// target screen really drawn (the text of the last line seen in the libvterm screen);
// peak memory is the child's from wait4. Runs alternate between the programs, so that
// the ratios are taken run by run and their medians reported.
//
//   quill_bench_files [runs] [programs]     (default 5 runs, every program found; or a
//                                            comma-separated list such as quill,vim)
//
// The programs run with LANG=C, or with the locale QUILL_BENCH_LANG names (C.UTF-8).
//
// tools/bench/file_bench.sh installs the peers first when they are missing.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "pty_screen.h"

namespace {

constexpr int ROWS = 40;
constexpr int COLS = 120;
constexpr int RUN_LIMIT_MS = 60000;
const char* const END_MARK = "END-OF-FILE-MARK";

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// One program in a pseudo-terminal of 120x40 (TERM=xterm) with HOME as its directory.
class Session {
 public:
  Session(const std::vector<std::string>& args, const std::string& home)
      : pty_({.rows = ROWS, .cols = COLS, .utf8 = true, .answer_queries = true}, args, [&home] {
          setenv("TERM", "xterm", 1);
          setenv("HOME", home.c_str(), 1);
          const char* lang = std::getenv("QUILL_BENCH_LANG");
          setenv("LANG", lang != nullptr ? lang : "C", 1);
          unsetenv("LINES");
          unsetenv("COLUMNS");
          if (chdir(home.c_str()) != 0) _exit(126);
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

// Lines of words of varied length; the last one carries the end mark.
void make_text(const std::string& path, long bytes, long lines) {
  static const char* words[] = {"alpha", "beta", "gamma", "delta", "render", "window", "buffer",
                                "line",  "of",   "the",   "and",   "column", "screen", "update"};
  std::ofstream out(path, std::ios::binary);
  long average = bytes / lines;  // with its line end
  unsigned seed = 12345;
  std::string line;
  out << "the first line of the file\n";  // what the save case looks for after its change
  for (long n = 2; n < lines; ++n) {
    seed = seed * 1103515245u + 12345u;
    long want = average <= 1 ? 0 : static_cast<long>((seed >> 16) % static_cast<unsigned>(2 * average - 1));
    line.clear();
    while (static_cast<long>(line.size()) < want) {
      seed = seed * 1103515245u + 12345u;
      line += words[(seed >> 16) % std::size(words)];
      line += ' ';
    }
    line.resize(static_cast<std::size_t>(want));
    out << line << '\n';
  }
  out << END_MARK << '\n';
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
};

std::vector<Program> programs(const std::string& quill) {
  const std::string ESC = "\x1b";
  return {
      {"quill", {quill}, ESC + ">", "\x18\x03", "x", false, "\x18\x13", "[Wrote", "\x18\x03y"},
      {"vim", {"vim", "-u", "NONE", "-i", "NONE", "-N", "-n"}, "G", ":q!\r", "rx", true, ":w\r", "written", ":q!\r"},
      {"emacs", {"emacs", "-nw", "-Q"}, ESC + ">", "\x18\x03", "x", false, "\x18\x13", "Wrote", "\x18\x03yes\r"},
      {"nano", {"nano", "--ignorercfiles"}, ESC + "/", "\x18", "x", false, "\x0f\r", "Wrote", "\x18n"},
      {"kak", {"kak", "-n"}, "gj", ":q!\r", "rx", true, ":w\r", "written", ":q!\r"},
  };
}

bool installed(const std::string& name) {
  if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0;
  std::string cmd = "command -v " + name + " > /dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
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
Sample save_file(const Program& p, const std::string& original, const std::string& home) {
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

double run_command_ms(const std::string& cmd) {
  auto t0 = Clock::now();
  if (std::system(cmd.c_str()) != 0) return -1;
  return ms_since(t0);
}

double median(std::vector<double> v) {
  v.erase(std::remove_if(v.begin(), v.end(), [](double x) { return x < 0; }), v.end());
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

long median_kib(std::vector<Sample> v) {
  std::vector<double> k;
  for (const Sample& s : v)
    if (s.ms >= 0) k.push_back(static_cast<double>(s.kib));
  return static_cast<long>(median(k));
}

struct Case {
  const char* name;
  std::string file;
  long bytes, lines;
  bool save;
  const char* issue;  // the issue's figures, for comparison
};

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 5;
  std::string only = argc > 2 ? "," + std::string(argv[2]) + "," : "";
  char tmpl[] = "/tmp/quill-bench-files-XXXXXX";
  if (mkdtemp(tmpl) == nullptr) return 1;
  std::string dir = tmpl;
  std::string home = dir + "/home";
  std::filesystem::create_directory(home);

  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::printf("making the files in %s...\n", dir.c_str());
  std::vector<Case> cases = {
      {"100 MB, 1.5 M lines: open, go to the end", dir + "/big.txt", 100L << 20, 1500000, false,
       "issue: vim 0.29 s / 115 MiB, emacs 0.38 s / 138 MiB, kak 0.32 s / 254 MiB, nano 0.70 s / 213 MiB; "
       "target 5 x cat, 1.4 x file size"},
      {"40 MB, 10 M short lines: open, go to the end", dir + "/short.txt", 40L << 20, 10000000, false,
       "issue: emacs 0.36 s / 82 MiB, vim 0.44 s / 86 MiB; target 30 ns and 28 bytes a line beyond its text"},
      {"8 MB, 7 lines, one of 5 MB: open, go to the end", dir + "/wide.txt", 0, 7, false,
       "issue: nano 0.08 s, vim 0.37 s, emacs 2.5 s; target 0.1 s"},
      {"save the changed 100 MB buffer", dir + "/big.txt", 100L << 20, 1500000, true, "target 2 x cp"},
  };
  make_text(cases[0].file, cases[0].bytes, cases[0].lines);
  make_text(cases[1].file, cases[1].bytes, cases[1].lines);
  make_wide(cases[2].file);
  for (Case& c : cases) c.bytes = static_cast<long>(std::filesystem::file_size(c.file));

  std::vector<Program> peers;
  for (const Program& p : programs(QUILL_BINARY)) {
    if (!only.empty() && only.find("," + std::string(p.name) + ",") == std::string::npos) continue;
    if (installed(p.command[0]))
      peers.push_back(p);
    else
      std::printf("(%s is not installed: skipped)\n", p.name);
  }

  for (const Case& c : cases) {
    std::vector<double> base;
    for (int i = 0; i < runs; ++i)
      base.push_back(c.save ? run_command_ms("cp " + c.file + " " + dir + "/copy.txt")
                            : run_command_ms("cat " + c.file + " > /dev/null"));
    double base_ms = median(base);
    std::printf("\n== %s (%.1f MB, %ld lines)\n   %s\n   %s: %.1f ms\n", c.name, c.bytes / 1048576.0, c.lines,
                c.issue, c.save ? "cp" : "cat file > /dev/null", base_ms);
    if (c.save) {
      // A safe save waits for the disk, which cp does not: the copy with its sync beside it.
      std::vector<double> synced;
      for (int i = 0; i < runs; ++i)
        synced.push_back(run_command_ms("cp " + c.file + " " + dir + "/copy.txt && sync " + dir + "/copy.txt"));
      std::printf("   cp and sync of the copy: %.1f ms\n", median(synced));
    }

    // A program that misses the time limit once is not run again in this case: it would
    // only spend the limit each time.
    std::map<std::string, std::vector<Sample>> samples;
    for (int i = 0; i < runs; ++i)
      for (const Program& p : peers) {
        std::vector<Sample>& v = samples[p.name];
        if (!v.empty() && v.back().ms < 0) {
          v.push_back(Sample{});
          continue;
        }
        v.push_back(c.save ? save_file(p, c.file, home) : open_to_end(p, c.file, home));
      }

    const std::vector<Sample>& ours = samples["quill"];
    for (const Program& p : peers) {
      const std::vector<Sample>& v = samples[p.name];
      std::vector<double> ms, ratio;
      for (std::size_t i = 0; i < v.size(); ++i) {
        ms.push_back(v[i].ms);
        if (!ours.empty() && v[i].ms > 0 && ours[i].ms > 0) ratio.push_back(v[i].ms / ours[i].ms);
      }
      double m = median(ms);
      long kib = median_kib(v);
      if (m < 0) {
        std::printf("   %-6s failed (no target screen within %d s)\n", p.name, RUN_LIMIT_MS / 1000);
        continue;
      }
      std::printf("   %-6s %8.1f ms  %7.1f MiB  x%.2f of %s", p.name, m, kib / 1024.0, m / base_ms,
                  c.save ? "cp" : "cat");
      if (std::string(p.name) == "quill") {
        if (!c.save) std::printf("  memory x%.2f of the file", kib * 1024.0 / static_cast<double>(c.bytes));
        if (!c.save && c.lines >= 1000000)
          std::printf("  %.1f ns and %.1f bytes a line beyond the text", m * 1e6 / static_cast<double>(c.lines),
                      (kib * 1024.0 - static_cast<double>(c.bytes)) / static_cast<double>(c.lines));
      } else if (!ratio.empty()) {
        std::printf("  peer/quill x%.2f (median of paired runs)", median(ratio));
      }
      std::printf("\n");
      std::fflush(stdout);
    }
  }
  std::filesystem::remove_all(dir);
  return 0;
}
