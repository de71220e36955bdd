// Terminal descriptions made for a test: terminfo sources compiled with tic into a
// directory of their own, to be named by TERMINFO.
#pragma once
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

// Compiles `source` (one or more terminfo entries, "use=" may name system entries) into
// a fresh temporary directory and returns it; empty when tic failed.
inline std::string compile_terminfo(std::string_view source) {
  char tmpl[] = "/tmp/quill-terminfo-XXXXXX";
  if (mkdtemp(tmpl) == nullptr) return "";
  std::string dir = tmpl;
  std::string file = dir + "/entries.src";
  std::ofstream(file) << source;
  std::string command = "tic -x -o '" + dir + "' '" + file + "' 2>/dev/null";
  if (std::system(command.c_str()) != 0) return "";
  return dir;
}

inline void remove_terminfo(const std::string& dir) {
  std::error_code ec;
  if (!dir.empty()) std::filesystem::remove_all(dir, ec);
}
