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

// The identity of a file open on fd, as identify_file gives it for its path.
FileIdentity identify_open_file(int fd);

// A cheap running hash (CRC-32C, by the processor's instruction where it has one) of a
// file's bytes: start with hash_start and fold each run of bytes in order; any split of
// the bytes into runs gives the same hash.
inline constexpr uint64_t hash_start = 14695981039346656037ull;
uint64_t hash_bytes(uint64_t hash, const char* data, long count);

// The hash of the file's bytes as they are now, read in large blocks; false when it
// cannot be read.
bool hash_file(const char* path, uint64_t* hash);

// The time now, in the nanoseconds of mtime_ns.
int64_t clock_now_ns();

// Whether the file at path still holds the text `was` describes, `was` having been taken
// or last confirmed at *confirmed_ns. One stat answers, except in two cases where the
// file is read once to compare its hash with a known one: when the stat differs but not
// the size (a file touched, or rewritten with the same text, has not changed), and when
// the file's time was so near the moment it was taken that the file system's clock may
// not have moved on since, so that a later change could have kept that time. `was` and
// *confirmed_ns then take the file's new state, so that the next check is a stat again.
bool file_text_unchanged(FileIdentity* was, int64_t* confirmed_ns, const char* path);
