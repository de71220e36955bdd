// A file's identity: what the disk-change check and the journal compare.
#include "platform/fileidentity.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <time.h>

#include <string>

#include "support/scoped_fs.h"

namespace {

void set_mtime(const std::string& path, long sec, long nsec) {
  timespec times[2] = {{sec, nsec}, {sec, nsec}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(FileIdentity, EachKindOfChangeIsSeen) {
  ScopedDir here;
  std::string f = here.file("f.txt", "original\n");
  set_mtime(f, 1000, 5);
  FileIdentity was = identify_file(f.c_str());
  ASSERT_TRUE(was.known);
  EXPECT_TRUE(same_file_state(was, identify_file(f.c_str())));

  set_mtime(f, 1000, 6);  // only the nanoseconds differ
  EXPECT_FALSE(same_file_state(was, identify_file(f.c_str())));

  set_mtime(f, 1000, 5);
  here.file("f.txt", "someone else\n");  // other size
  set_mtime(f, 1000, 5);
  EXPECT_FALSE(same_file_state(was, identify_file(f.c_str())));

  std::string g = here.file("g.txt", "original\n");  // replaced by another inode
  set_mtime(g, 1000, 5);
  ASSERT_EQ(rename(g.c_str(), f.c_str()), 0);
  EXPECT_FALSE(same_file_state(was, identify_file(f.c_str())));

  ASSERT_EQ(remove(f.c_str()), 0);
  FileIdentity gone = identify_file(f.c_str());
  EXPECT_FALSE(gone.known);
  EXPECT_FALSE(same_file_state(was, gone));
  EXPECT_TRUE(same_file_state(FileIdentity{}, gone));
}

TEST(FileIdentity, TheHashFoldsRunsInOrder) {
  const std::string text("ab\0\xff" "cd", 6);
  uint64_t whole = hash_bytes(hash_start, text.data(), 6);
  EXPECT_EQ(hash_bytes(hash_bytes(hash_start, text.data(), 2), text.data() + 2, 4), whole);
  EXPECT_NE(hash_bytes(hash_start, "ba\0\xff" "cd", 6), whole);
  EXPECT_EQ(hash_bytes(hash_start, "", 0), hash_start);
}

// CRC-32C bit by bit, as its definition reads, without the final inversion.
uint32_t reference_crc(uint32_t crc, const std::string& text) {
  for (unsigned char byte : text) {
    crc ^= byte;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ ((crc & 1) ? 0x82F63B78u : 0);
  }
  return crc;
}

std::string noise(std::size_t size) {
  std::string text;
  uint32_t x = 12345;
  while (text.size() < size) {
    x = x * 1103515245 + 12345;
    text += static_cast<char>(x >> 24);
  }
  return text;
}

// The standard check value; texts long enough for the runs the processor folds side by
// side; and every split into two runs, so that each path and their joins agree.
TEST(FileIdentity, TheHashIsCrc32cWhereverTheRunsSplit) {
  EXPECT_EQ(static_cast<uint32_t>(hash_bytes(0xFFFFFFFFu, "123456789", 9)) ^ 0xFFFFFFFFu, 0xE3069283u);
  for (std::size_t size : {61u, 3072u, 7000u, 65536u}) {
    std::string text = noise(size);
    EXPECT_EQ(static_cast<uint32_t>(hash_bytes(hash_start, text.data(), static_cast<long>(size))),
              reference_crc(static_cast<uint32_t>(hash_start), text))
        << size;
  }
  std::string text = noise(3100);
  uint64_t whole = hash_bytes(hash_start, text.data(), static_cast<long>(text.size()));
  for (std::size_t cut = 0; cut <= text.size(); ++cut)
    ASSERT_EQ(hash_bytes(hash_bytes(hash_start, text.data(), static_cast<long>(cut)), text.data() + cut,
                         static_cast<long>(text.size() - cut)),
              whole)
        << cut;
  EXPECT_NE(whole, 0u) << "0 stands for no hash";
}

// The file as read: its identity and the hash of its text.
FileIdentity as_read(const std::string& path, const std::string& text) {
  FileIdentity id = identify_file(path.c_str());
  id.text_hash = hash_bytes(hash_start, text.data(), static_cast<long>(text.size()));
  return id;
}

TEST(FileIdentity, TheTextCheckReadsOnlyWhenTheStatCannotTell) {
  ScopedDir here;
  const long long_ago = 1000000000;
  const int64_t later = static_cast<int64_t>(long_ago + 60) * 1000000000;
  std::string f = here.file("f.txt", "original\n");
  set_mtime(f, long_ago, 5);
  FileIdentity was = as_read(f, "original\n");
  int64_t confirmed = later;
  EXPECT_TRUE(file_text_unchanged(&was, &confirmed, f.c_str()));

  set_mtime(f, long_ago + 1, 0);  // touched
  EXPECT_TRUE(file_text_unchanged(&was, &confirmed, f.c_str()));
  EXPECT_EQ(was.mtime_ns, static_cast<int64_t>(long_ago + 1) * 1000000000) << "the new state is kept";
  EXPECT_GT(confirmed, later);

  here.file("f.txt", "ORIGINAL\n");  // same size, other text
  EXPECT_FALSE(file_text_unchanged(&was, &confirmed, f.c_str()));

  // Without a hash (the buffer wrote the file) only the stat can tell.
  FileIdentity written = identify_file(f.c_str());
  int64_t now = clock_now_ns();
  set_mtime(f, long_ago + 2, 0);
  EXPECT_FALSE(file_text_unchanged(&written, &now, f.c_str()));

  // Read in the very tick of its time: the same stat may hide another text.
  set_mtime(f, long_ago + 3, 7);
  FileIdentity racy = as_read(f, "original\n");
  int64_t at_read = static_cast<int64_t>(long_ago + 3) * 1000000000 + 8;
  EXPECT_FALSE(file_text_unchanged(&racy, &at_read, f.c_str()));
  FileIdentity calm = as_read(f, "original\n");
  int64_t long_after = later;
  EXPECT_TRUE(file_text_unchanged(&calm, &long_after, f.c_str())) << "a stat is trusted when the clock has moved on";

  FileIdentity gone = was;
  std::remove(f.c_str());
  EXPECT_FALSE(file_text_unchanged(&gone, &confirmed, f.c_str()));
}

}  // namespace
