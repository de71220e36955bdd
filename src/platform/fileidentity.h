// What a file on disk is and was: enough to tell that another program changed, replaced
// or deleted it since the editor last read or wrote it, at the cost of one stat.
#pragma once
#include <cstdint>

struct FileIdentity {
  bool known;         // false: never read or written (a new buffer, a file that did not exist)
  uint64_t device;
  uint64_t inode;
  int64_t size;
  int64_t mtime_ns;   // modification time in nanoseconds since the epoch
  uint64_t text_hash; // hash_bytes over the bytes as read or written, for equal times
};

// The identity of the file at path as stat sees it now (following symlinks), text_hash 0;
// known is false when there is no such file or it cannot be examined.
FileIdentity identify_file(const char* path);

// Whether the file is still the one `was` describes: same device, inode, size and time.
// A file never known matches only a file that does not exist.
bool same_file_state(const FileIdentity& was, const FileIdentity& now);

// A cheap running hash (64-bit FNV-1a) of a file's bytes: start with hash_start and fold
// each run of bytes in order.
inline constexpr uint64_t hash_start = 14695981039346656037ull;
uint64_t hash_bytes(uint64_t hash, const char* data, long count);
