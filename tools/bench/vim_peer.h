// Vim as the peer of the in-process benchmarks: a script of Ex commands run by
// vim -u NONE -es, timed start-up included. The script lives in a directory of its own
// that only this user can enter, so no other user can put a script in its place.
#pragma once
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

class VimPeer {
 public:
  VimPeer() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "quill-bench-vim-XXXXXX").string();
    if (mkdtemp(tmpl.data()) != nullptr) dir_ = tmpl;
  }
  ~VimPeer() {
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  VimPeer(const VimPeer&) = delete;
  VimPeer& operator=(const VimPeer&) = delete;

  // Whether vim runs at all; when it does not, says how to install it.
  bool available() {
    if (seconds("") >= 0) return true;
    std::printf("(vim is not installed: its column is skipped; install it with\n"
                "  sudo apt-get install -y vim)\n");
    return false;
  }

  // Seconds vim takes to run the script and quit; negative when it cannot be run or fails.
  double seconds(const std::string& script) {
    if (dir_.empty()) return -1;
    std::string file = dir_ + "/script.vim";
    std::ofstream(file) << script << "qa!\n";
    std::vector<std::string> args = {"vim", "-u", "NONE", "-i", "NONE", "-N", "-es", "-S", file};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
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
    if (failed != 0 || !WIFEXITED(wstatus) || WEXITSTATUS(wstatus) != 0) return -1;
    return elapsed;
  }

  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
};
