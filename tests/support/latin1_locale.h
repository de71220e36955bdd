// A Latin-1 locale for the tests of the ISO 8859-1 case tables: no such locale need be
// installed, as it is made once with localedef into a temporary LOCPATH, removed at exit.
#pragma once
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace latin1_test {

struct LocaleDir {
  std::string path;
  ~LocaleDir() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
};

// The locale's name for setlocale, or "" when localedef could not make it.
inline const std::string& latin1_locale() {
  static LocaleDir dir;
  static const std::string name = [] {
    char templ[] = "/tmp/quill-locale-XXXXXX";
    if (mkdtemp(templ) == nullptr) return std::string();
    dir.path = templ;
    std::string command = "localedef -i en_US -f ISO-8859-1 " + dir.path + "/en_US.ISO-8859-1 >/dev/null 2>&1";
    int status = std::system(command.c_str());
    // localedef reports warnings with 1 and still writes the locale.
    if (status == -1 || !std::filesystem::exists(dir.path + "/en_US.ISO-8859-1/LC_CTYPE")) return std::string();
    setenv("LOCPATH", dir.path.c_str(), 1);
    return std::string("en_US.ISO-8859-1");
  }();
  return name;
}

}  // namespace latin1_test
