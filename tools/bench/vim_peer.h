// Vim as the peer of the in-process benchmarks: a script of Ex commands run by
// vim -u NONE -es, timed start-up included. The script lives in a directory of its own
// that only this user can enter, so no other user can put a script in its place.
#pragma once
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "run_program.h"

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
    std::printf("(vim is not installed: its figures are skipped; install it with\n"
                "  sudo apt-get install -y vim)\n");
    return false;
  }

  // Seconds vim takes to run the script on the file, if one is named, and quit; negative
  // when it cannot be run or fails.
  double seconds(const std::string& script, const std::string& file_to_edit = "") {
    if (dir_.empty()) return -1;
    std::string file = dir_ + "/script.vim";
    std::ofstream(file) << script << "qa!\n";
    auto start = std::chrono::steady_clock::now();
    std::vector<std::string> args = {"vim", "-u", "NONE", "-i", "NONE", "-N", "-es", "-S", file};
    if (!file_to_edit.empty()) args.push_back(file_to_edit);
    if (!run_program(args, 0)) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

 private:
  std::string dir_;
};
