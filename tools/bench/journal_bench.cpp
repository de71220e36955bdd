// What the crash journal costs: typing into a small and a 100 MB file, and replacing
// every "beta" of the 100 MB file (1,000,888 matches) by an 8-letter word, each with the
// journal and without it. Each run is a child process of its own, so that its peak
// memory (from wait4) is its own; the editor runs in-process on the test harness's
// in-memory terminal, which times out every wait at once, so each idle moment flushes.
// Reported: the ratios journal / none, the journal's size beside the file's, and the
// longest flush (the most a key can wait behind one).
//
//   quill_bench_journal [runs]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/globals.h"
#include "bench_text.h"
#include "files/journal.h"
#include "platform/keyinput.h"
#include "require.h"
#include "support/editor_harness.h"
#include "text/line.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int TYPED_KEYS = 20000;

struct Result {
  double seconds = 0;      // the keys, flushes included
  double longest_flush_ms = 0;
  long journal_bytes = 0;  // the largest the journal grew
  long maxrss_kib = 0;
};

double longest_flush_ms = 0;
long journal_bytes = 0;
std::string state_dir;

long journal_size() {
  long most = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(state_dir + "/quill", ec))
    most = std::max(most, static_cast<long>(fs::file_size(e.path(), ec)));
  return most;
}

void timed_flush() {
  auto start = Clock::now();
  flush_journals();
  double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  longest_flush_ms = std::max(longest_flush_ms, ms);
  journal_bytes = std::max(journal_bytes, journal_size());
}

// In a child: opens the file, types the keys, reports through the pipe.
Result run_child(const std::string& file, const std::string& keys, bool journal) {
  int fds[2];
  require(pipe(fds) == 0, "pipe");
  pid_t pid = fork();
  require(pid >= 0, "fork");
  if (pid == 0) {
    close(fds[0]);
    setenv("XDG_STATE_HOME", state_dir.c_str(), 1);
    if (journal) {
      use_crash_journal();
      idle_work.run = timed_flush;
    }
    Result r;
    {
      EditorHarness ed(HarnessOptions{.args = {file}});
      auto start = Clock::now();
      ed.type(keys);
      r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
      require(curbp->flags & BUF_CHANGED, "the keys changed the buffer: " + ed.message());
      r.longest_flush_ms = longest_flush_ms;
      r.journal_bytes = journal_bytes;
    }
    require(write(fds[1], &r, sizeof r) == sizeof r, "report");
    _exit(0);
  }
  close(fds[1]);
  Result r;
  require(read(fds[0], &r, sizeof r) == sizeof r, "the child's report");
  close(fds[0]);
  int status = 0;
  struct rusage usage {};
  require(wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0, "the child");
  r.maxrss_kib = usage.ru_maxrss;
  return r;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

struct Case {
  const char* name;
  std::string file;
  std::string keys;
};

void run_case(const Case& c, int runs) {
  std::vector<double> time_ratio, mem_ratio, flush_ms, size_ratio, with_s, without_s;
  long file_bytes = static_cast<long>(fs::file_size(c.file));
  for (int i = 0; i < runs; ++i) {
    Result without = run_child(c.file, c.keys, false);
    Result with = run_child(c.file, c.keys, true);
    with_s.push_back(with.seconds);
    without_s.push_back(without.seconds);
    time_ratio.push_back(with.seconds / without.seconds);
    mem_ratio.push_back(static_cast<double>(with.maxrss_kib) / static_cast<double>(without.maxrss_kib));
    flush_ms.push_back(with.longest_flush_ms);
    size_ratio.push_back(static_cast<double>(with.journal_bytes) / static_cast<double>(file_bytes));
    require(with.journal_bytes > 0, std::string(c.name) + ": a journal was written");
  }
  std::printf("| %s | %.3f s | %.3f s | x%.2f | x%.3f | %.2f | %.1f ms |\n", c.name, median(without_s), median(with_s),
              median(time_ratio), median(mem_ratio), median(size_ratio), median(flush_ms));
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 3;
  char tmpl[] = "/tmp/quill-bench-journal-XXXXXX";
  require(mkdtemp(tmpl) != nullptr, "a directory");
  std::string dir = tmpl;
  state_dir = dir + "/state";
  fs::create_directory(state_dir);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::printf("making the files in %s...\n", dir.c_str());
  make_text(dir + "/big.txt", 100L << 20, 1500000);
  make_text(dir + "/small.txt", 1000, 20);

  std::string typing(TYPED_KEYS, 'x');
  for (std::size_t i = 40; i < typing.size(); i += 41) typing[i] = '\r';
  const std::vector<Case> cases = {
      {"type 20,000 keys into a 1 KB file", dir + "/small.txt", typing},
      {"type 20,000 keys into the 100 MB file", dir + "/big.txt", typing},
      {"replace 1,000,888 words of the 100 MB file", dir + "/big.txt", "\x1bxreplace-string\rbeta\x1b" "epsilons\x1b"},
  };
  std::printf("| case | no journal | journal | time | peak memory | journal / file | longest flush |\n");
  std::printf("|---|---|---|---|---|---|---|\n");
  for (const Case& c : cases) run_case(c, runs);
  fs::remove_all(dir);
  return 0;
}
