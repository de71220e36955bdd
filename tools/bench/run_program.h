// Running a peer or a tool from a benchmark: found on PATH, given its arguments as they
// are (no shell in between), one standard stream on /dev/null.
#pragma once
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

// True when the program ran and exited with status 0; `null_fd` (0 or 1) reads from or
// writes to `path`, /dev/null unless named.
inline bool run_program(const std::vector<std::string>& args, int null_fd, const std::string& path = "/dev/null") {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, null_fd, path.c_str(), null_fd == 0 ? O_RDONLY : O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  pid_t pid;
  int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  return failed == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
