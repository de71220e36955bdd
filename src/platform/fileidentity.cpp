#include "platform/fileidentity.h"

#include <sys/stat.h>

FileIdentity identify_file(const char* path) {
  FileIdentity id{};
  struct stat st;
  if (path == nullptr || ::stat(path, &st) != 0) return id;
  id.known = true;
  id.device = static_cast<uint64_t>(st.st_dev);
  id.inode = static_cast<uint64_t>(st.st_ino);
  id.size = static_cast<int64_t>(st.st_size);
  id.mtime_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return id;
}

bool same_file_state(const FileIdentity& was, const FileIdentity& now) {
  if (!was.known || !now.known) return was.known == now.known;
  return was.device == now.device && was.inode == now.inode && was.size == now.size &&
         was.mtime_ns == now.mtime_ns;
}

uint64_t hash_bytes(uint64_t hash, const char* data, long count) {
  for (long i = 0; i < count; ++i) {
    hash ^= static_cast<unsigned char>(data[i]);
    hash *= 1099511628211ull;
  }
  return hash;
}
