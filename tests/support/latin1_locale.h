// Single-byte locales for the tests of the ISO 8859-1 case tables: none need be
// installed, as each is made once with localedef into a temporary LOCPATH, removed at exit.
#pragma once
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace latin1_test {

struct LocaleDir {
  std::string path;
  ~LocaleDir() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
};

// The name for setlocale of an en_US locale with the character map `charmap` (such as
// "ISO-8859-15"), or "" when localedef could not make it.
inline const std::string& made_locale(const std::string& charmap) {
  static LocaleDir dir;
  static std::map<std::string, std::string> made;
  auto found = made.find(charmap);
  if (found != made.end()) return found->second;
  std::string& name = made[charmap];
  if (dir.path.empty()) {
    char templ[] = "/tmp/quill-locale-XXXXXX";
    if (mkdtemp(templ) == nullptr) return name;
    dir.path = templ;
    setenv("LOCPATH", dir.path.c_str(), 1);
  }
  std::string locale = "en_US." + charmap;
  std::string command = "localedef -i en_US -f " + charmap + " " + dir.path + "/" + locale + " >/dev/null 2>&1";
  int status = std::system(command.c_str());
  // localedef reports warnings with 1 and still writes the locale.
  if (status != -1 && std::filesystem::exists(dir.path + "/" + locale + "/LC_CTYPE")) name = locale;
  return name;
}

inline const std::string& latin1_locale() { return made_locale("ISO-8859-1"); }

}  // namespace latin1_test
