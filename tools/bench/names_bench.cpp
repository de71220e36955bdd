// What naming many files costs at start-up: the editor is started in-process with N
// file names on its command line, once with N different base names and once with one
// base name in N directories (same.h in d0/, d1/, ...), whose buffers all need a made
// unique name. The figure is the time until the editor waits for its first key; the
// ratio of the two is what matters, and stays below 2 when a unique name costs O(1).
//
//   quill_bench_names [files] [runs]     (defaults 10000 and 3)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/globals.h"
#include "support/editor_harness.h"
#include "text/buffer.h"
#include "require.h"

namespace {

using Clock = std::chrono::steady_clock;

// Seconds from the start of the editor until it waits for a key; the buffers are checked.
double start_up(const std::vector<std::string>& files) {
  HarnessOptions options;
  options.args = files;
  auto start = Clock::now();
  EditorHarness ed(options);
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  long buffers = 0;
  for (Buffer* bp = bheadp; bp != nullptr; bp = bp->next) buffers += bp->file_name[0] != '\0';
  require(buffers == static_cast<long>(files.size()), "a buffer for each file");
  return seconds;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int files = argc > 1 ? std::atoi(argv[1]) : 10000;
  int runs = argc > 2 ? std::atoi(argv[2]) : 3;
  std::vector<std::string> unique, same;
  for (int i = 0; i < files; ++i) {
    unique.push_back("names/file" + std::to_string(i) + ".h");
    same.push_back("names/d" + std::to_string(i) + "/same.h");
  }
  std::vector<double> unique_times, same_times;
  for (int r = 0; r < runs; ++r) {
    unique_times.push_back(start_up(unique));
    same_times.push_back(start_up(same));
  }
  double u = median(unique_times), s = median(same_times);
  std::printf("%-34s %10s %10s %8s\n", "start-up with", "unique", "one name", "ratio");
  std::printf("%-34s %9.3fs %9.3fs %8.2f\n", (std::to_string(files) + " files").c_str(), u, s, s / u);
  return 0;
}
