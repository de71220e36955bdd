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

}  // namespace
