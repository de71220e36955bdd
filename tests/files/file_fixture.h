// Helpers for the file tests: files on disk read back whole, answers queued for the
// prompts of a command called from the test thread, and commands bound for typing.
#pragma once
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include "base/bounded.h"
#include "base/globals.h"
#include "dispatch/bindings.h"
#include "platform/keyinput.h"
#include "support/editor_harness.h"
#include "support/scoped_fs.h"
#include "text/line.h"

namespace file_test {

using ::slurp;

// Queues the bytes of the answers the next prompts will read.
inline void answer(std::string_view keys) {
  for (unsigned char c : keys) qin(c);
}

// Adds a binding after the defaults, for commands the default table does not bind yet.
inline void bind_for_test(int code, CommandFunction fn) {
  int slot = 0;
  while (keytab[slot].kind != BIND_NONE) ++slot;
  keytab[slot] = KeyBinding{code, BIND_COMMAND, {fn}};
  keytab[slot + 1] = KeyBinding{0, BIND_NONE, {nullptr}};
}

// Names the current buffer's file as though the buffer had read it, so that a save goes
// over it without asking.
inline void own_file(const std::string& path) {
  copy_field(curbp->file_name, path);
  curbp->disk_identity = identify_file(path.c_str());
}

inline ino_t inode_of(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_ino;
}

// The names in a directory, sorted and joined by blanks: what a save left behind.
inline std::string entries(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
  std::string all;
  for (const std::string& n : names) all += (all.empty() ? "" : " ") + n;
  return all;
}

}  // namespace file_test
