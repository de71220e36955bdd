// The directory lister: one open directory handle, the directory part of the last
// pattern, and the path of the current entry.
#include "platform/filelist.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>

#include "base/bounded.h"
#include "base/limits.h"

namespace {

DIR* dirptr = nullptr;
char dirpart[NFILEN];  // the directory part, as typed
char entry[NFILEN];    // dirpart followed by the current entry's name
int dirlen = 0;

// Regular files, directories, block devices and sockets; character devices and FIFOs
// would hang or disturb a later open.
constexpr unsigned LISTED_TYPE_BITS = 0x8000 | 0x4000;

}  // namespace

char* getffile(const char* pattern) {
  if (dirptr != nullptr) {
    closedir(dirptr);
    dirptr = nullptr;
  }
  // A pattern that does not fit cannot be listed faithfully: list nothing.
  int len = static_cast<int>(std::strlen(pattern));
  if (len >= NFILEN) return nullptr;
  const char* slash = std::strrchr(pattern, '/');
  dirlen = slash != nullptr ? static_cast<int>(slash - pattern) + 1 : 0;
  bytecopy(dirpart, pattern, dirlen);

  dirptr = opendir(dirlen > 0 ? dirpart : "./");
  if (dirptr == nullptr) return nullptr;
  bytecopy(entry, dirpart, dirlen);
  return getnfile();
}

char* getnfile() {
  if (dirptr == nullptr) return nullptr;
  while (const dirent* dp = readdir(dirptr)) {
    int namelen = static_cast<int>(std::strlen(dp->d_name));
    if (dirlen + namelen + 1 >= NFILEN) continue;  // no room for the path and a "/"
    bytecopy(entry + dirlen, dp->d_name, namelen);

    struct stat st;
    if (stat(entry, &st) != 0) continue;
    if ((st.st_mode & LISTED_TYPE_BITS) == 0) continue;
    if (S_ISDIR(st.st_mode)) {
      entry[dirlen + namelen] = '/';
      entry[dirlen + namelen + 1] = '\0';
    }
    return entry;
  }
  return nullptr;
}
