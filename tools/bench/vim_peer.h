// vim as the peer of the in-process benchmarks: a script of Ex commands run by
// vim -u NONE -es, timed from the spawn to the exit.
#pragma once
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace vim_peer {

// Seconds vim takes to run the script (then "qa!") on the file, if one is named,
// start-up included; negative when vim cannot be run.
inline double time_vim(const std::string& script, const std::string& file = "") {
  std::filesystem::path path = std::filesystem::temp_directory_path() / ("quill-bench-" + std::to_string(getpid()) + ".vim");
  std::ofstream(path) << script << "qa!\n";
  std::string source = path.string();
  std::vector<std::string> args = {"vim", "-u", "NONE", "-i", "NONE", "-N", "-es", "-S", source};
  if (!file.empty()) args.push_back(file);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  auto start = std::chrono::steady_clock::now();
  pid_t pid;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  int failed = posix_spawnp(&pid, "vim", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int wstatus = 0;
  if (failed == 0) waitpid(pid, &wstatus, 0);
  double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::filesystem::remove(path);
  if (failed != 0 || !WIFEXITED(wstatus) || WEXITSTATUS(wstatus) != 0) return -1;
  return elapsed;
}

inline bool vim_available() {
  if (time_vim("") >= 0) return true;
  if (geteuid() != 0) return false;
  std::printf("vim is missing: installing it with apt-get\n");
  if (std::system("apt-get install -y -qq vim-tiny >/dev/null 2>&1 || apt-get install -y -qq vim >/dev/null 2>&1") != 0) return false;
  return time_vim("") >= 0;
}

}  // namespace vim_peer
