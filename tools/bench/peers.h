// What the benchmarks that run quill beside its peers share: finding a program, the
// environment of a child in its pseudo-terminal, and the median of the runs.
#pragma once
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// The pseudo-terminal every program runs in.
inline constexpr int ROWS = 40;
inline constexpr int COLS = 120;

using Clock = std::chrono::steady_clock;
inline double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// On PATH, or at the path given.
inline bool installed(const std::string& name) {
  if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0;
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "";
  for (std::size_t start = 0; start <= dirs.size();) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = end > start ? dirs.substr(start, end - start) : ".";
    if (access((dir + "/" + name).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// In the child: the terminal type, HOME as its working directory, the locale, and no
// LINES or COLUMNS to override the pseudo-terminal's size.
inline void enter_home(const std::string& home, const char* term, const char* lang) {
  setenv("TERM", term, 1);
  setenv("HOME", home.c_str(), 1);
  setenv("LANG", lang, 1);
  unsetenv("LINES");
  unsetenv("COLUMNS");
  if (chdir(home.c_str()) != 0) _exit(126);
}

// Of the runs that did not fail (negative); -1 when all did.
inline double median(std::vector<double> v) {
  v.erase(std::remove_if(v.begin(), v.end(), [](double x) { return x < 0; }), v.end());
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The programs named in `only` (",quill,vim," or empty for all) that are installed.
template <typename Program>
std::vector<Program> chosen_peers(const std::vector<Program>& all, const std::string& only) {
  std::vector<Program> peers;
  for (const Program& p : all) {
    if (!only.empty() && only.find("," + std::string(p.name) + ",") == std::string::npos) continue;
    if (installed(p.command[0]))
      peers.push_back(p);
    else
      std::printf("(%s is not installed: skipped)\n", p.name);
  }
  return peers;
}
