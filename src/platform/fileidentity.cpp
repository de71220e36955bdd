#include "platform/fileidentity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#if defined(__x86_64__)
#include <nmmintrin.h>
#endif

namespace {

FileIdentity from_stat(const struct stat& st) {
  FileIdentity id{};
  id.known = true;
  id.device = static_cast<uint64_t>(st.st_dev);
  id.inode = static_cast<uint64_t>(st.st_ino);
  id.size = static_cast<int64_t>(st.st_size);
  id.mtime_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return id;
}

}  // namespace

FileIdentity identify_file(const char* path) {
  struct stat st;
  if (path == nullptr || ::stat(path, &st) != 0) return FileIdentity{};
  return from_stat(st);
}

FileIdentity identify_open_file(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return FileIdentity{};
  return from_stat(st);
}

bool same_file_state(const FileIdentity& was, const FileIdentity& now) {
  if (!was.known || !now.known) return was.known == now.known;
  return was.device == now.device && was.inode == now.inode && was.size == now.size &&
         was.mtime_ns == now.mtime_ns;
}

namespace {

// CRC-32C, reflected, without the final inversion, so that a value can be carried from one
// run of bytes to the next. The processor's instruction where there is one: the reader
// folds every byte of a file, and a byte-at-a-time hash would cost as much as the read.
constexpr uint32_t CRC32C_POLY = 0x82F63B78u;

uint32_t crc_by_table(uint32_t crc, const unsigned char* p, long n) {
  static const auto table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t b = 0; b < 256; ++b) {
      uint32_t c = b;
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ ((c & 1) ? CRC32C_POLY : 0);
      t[b] = c;
    }
    return t;
  }();
  while (n-- > 0) crc = table[(crc ^ *p++) & 0xFF] ^ (crc >> 8);
  return crc;
}

#if defined(__x86_64__)
// One instruction folds eight bytes but waits for the last; three runs side by side keep
// it busy, and are then joined: a run's CRC followed by n more bytes is its CRC moved on
// by n zero bytes (a table lookup here) combined with the CRC of those bytes alone.
constexpr long STRIPE = 1024;

__attribute__((target("sse4.2"))) uint32_t crc_words(uint32_t crc, const unsigned char* p, long n) {
  uint64_t c = crc;
  for (; n >= 8; p += 8, n -= 8) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    c = _mm_crc32_u64(c, word);
  }
  crc = static_cast<uint32_t>(c);
  for (; n > 0; --n) crc = _mm_crc32_u8(crc, *p++);
  return crc;
}

// The register moved on by STRIPE zero bytes, a byte of it at a time.
uint32_t past_stripe(uint32_t crc) {
  static const auto tables = [] {
    static const unsigned char zeros[STRIPE] = {};
    uint32_t bit[32];
    for (int i = 0; i < 32; ++i) bit[i] = crc_words(1u << i, zeros, STRIPE);
    std::array<std::array<uint32_t, 256>, 4> t{};
    for (int k = 0; k < 4; ++k)
      for (int b = 0; b < 256; ++b)
        for (int i = 0; i < 8; ++i)
          if (b & (1 << i)) t[k][b] ^= bit[8 * k + i];
    return t;
  }();
  return tables[0][crc & 0xFF] ^ tables[1][(crc >> 8) & 0xFF] ^ tables[2][(crc >> 16) & 0xFF] ^ tables[3][crc >> 24];
}

__attribute__((target("sse4.2"))) uint32_t crc_by_instruction(uint32_t crc, const unsigned char* p, long n) {
  for (; n >= 3 * STRIPE; p += 3 * STRIPE, n -= 3 * STRIPE) {
    uint64_t a = crc, b = 0, c = 0;
    for (long i = 0; i < STRIPE; i += 8) {
      uint64_t wa, wb, wc;
      std::memcpy(&wa, p + i, 8);
      std::memcpy(&wb, p + STRIPE + i, 8);
      std::memcpy(&wc, p + 2 * STRIPE + i, 8);
      a = _mm_crc32_u64(a, wa);
      b = _mm_crc32_u64(b, wb);
      c = _mm_crc32_u64(c, wc);
    }
    crc = past_stripe(past_stripe(static_cast<uint32_t>(a)) ^ static_cast<uint32_t>(b)) ^ static_cast<uint32_t>(c);
  }
  return crc_words(crc, p, n);
}

uint32_t crc32c(uint32_t crc, const unsigned char* p, long n) {
  static const bool instruction = __builtin_cpu_supports("sse4.2");
  return instruction ? crc_by_instruction(crc, p, n) : crc_by_table(crc, p, n);
}
#else
uint32_t crc32c(uint32_t crc, const unsigned char* p, long n) { return crc_by_table(crc, p, n); }
#endif

}  // namespace

uint64_t hash_bytes(uint64_t hash, const char* data, long count) {
  // The CRC runs in the low half; the high half stays as hash_start set it.
  uint32_t crc = crc32c(static_cast<uint32_t>(hash), reinterpret_cast<const unsigned char*>(data), count);
  return (hash & 0xFFFFFFFF00000000ull) | crc;
}

bool hash_file(const char* path, uint64_t* hash) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  static char block[64 * 1024];
  uint64_t h = hash_start;
  ssize_t got;
  while ((got = read(fd, block, sizeof block)) != 0) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    h = hash_bytes(h, block, got);
  }
  close(fd);
  if (got < 0) return false;
  *hash = h;
  return true;
}

int64_t clock_now_ns() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

namespace {

// How far apart two changes must be for the file system to give them different times: a
// tick of the coarse clock it takes them from, or two seconds where its times have no
// fraction of a second.
int64_t time_step_ns(int64_t mtime_ns) {
  if (mtime_ns % 1000000000 == 0) return 2000000000;
  timespec res{0, 10000000};
#ifdef CLOCK_REALTIME_COARSE
  clock_getres(CLOCK_REALTIME_COARSE, &res);
#endif
  return static_cast<int64_t>(res.tv_sec) * 1000000000 + res.tv_nsec + 1000000;
}

bool time_may_hide_change(const FileIdentity& id, int64_t confirmed_ns) {
  return confirmed_ns - id.mtime_ns < time_step_ns(id.mtime_ns);
}

}  // namespace

bool file_text_unchanged(FileIdentity* was, int64_t* confirmed_ns, const char* path) {
  FileIdentity now = identify_file(path);
  bool same = same_file_state(*was, now);
  if (same && !(was->known && time_may_hide_change(*was, *confirmed_ns))) return true;
  // A hash of 0 is none: the file was written, not read, since; the stat must do.
  if (!was->known || !now.known || was->size != now.size || was->text_hash == 0) return same;
  int64_t checked = clock_now_ns();
  uint64_t hash;
  if (!hash_file(path, &hash) || hash != was->text_hash) return false;
  now.text_hash = hash;
  *was = now;
  *confirmed_ns = checked;
  return true;
}
