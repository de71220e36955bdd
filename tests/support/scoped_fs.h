// Environment variables and a current directory set for one test, put back at its end;
// and a file read back whole.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

// A file's bytes, whole; empty when it cannot be read.
inline std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// A fresh directory, removed at the end of the test, however it ends; the current
// directory stays where it is. The path is empty when none could be made.
class TempDir {
 public:
  explicit TempDir(const std::string& name = "dir") {
    std::string tmpl = "/tmp/quill-" + name + "-XXXXXX";
    if (mkdtemp(tmpl.data()) != nullptr) path_ = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A fresh directory that is the current one while the test runs.
class ScopedDir {
 public:
  ScopedDir() : old_(std::filesystem::current_path()) {
    char tmpl[] = "/tmp/quill-dir-XXXXXX";
    path_ = mkdtemp(tmpl);
    std::filesystem::current_path(path_);
  }
  ~ScopedDir() {
    std::filesystem::current_path(old_);
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScopedDir(const ScopedDir&) = delete;
  ScopedDir& operator=(const ScopedDir&) = delete;

  std::string path() const { return path_.string(); }
  // Writes a file below the directory; its full path.
  std::string file(const std::string& rel, const std::string& text = "x\n") const {
    std::filesystem::path p = path_ / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << text;
    return p.string();
  }
  std::string dir(const std::string& rel) const {
    std::filesystem::create_directories(path_ / rel);
    return (path_ / rel).string();
  }

 private:
  std::filesystem::path old_;
  std::filesystem::path path_;
};

// A fresh, empty HOME that is also the current directory, and an empty PATH: no startup
// file or help file is found unless the test writes one.
struct EmptyHome {
  ScopedDir dir;
  ScopedEnv home{"HOME", dir.path()};
  ScopedEnv path{"PATH", std::string()};
  ScopedEnv config{"XDG_CONFIG_HOME", std::nullopt};  // the developer's own settings stay out
};
