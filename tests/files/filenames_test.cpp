// Buffer names made from file names, and made unique.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "commands/buffercmds.h"
#include "files/filecmds.h"
#include "dispatch/macro/cmdline.h"
#include "support/editor_harness.h"
#include "text/buffer.h"

namespace {

TEST(BufferNames, FromPaths) {
  struct Case {
    const char* path;
    const char* name;
    int base;  // where the file-name part starts in the path
  } cases[] = {
      {"a.c", "a.c", 0},      {"dir/a.c", "a.c", 4}, {"/x/y/z", "z", 5},
      {"file;3", "file", 0},  {"d;1/f;2", "f", 4},   {"dir/", "", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    char name[NBUFN];
    EXPECT_EQ(makename(name, c.path), c.path + c.base);
    EXPECT_STREQ(name, c.name);
  }
  std::string longpath = "d/" + std::string(300, 'f');
  char name[NBUFN];
  makename(name, longpath.c_str());
  EXPECT_EQ(std::string(name), std::string(NBUFN - 1, 'f'));
}

// Under UTF-8 a name cut for length ends before a character that does not fit whole.
TEST(BufferNames, ALongNameIsNeverCutInsideACharacter) {
  HarnessOptions options;
  options.utf8 = true;
  EditorHarness ed(options);
  std::string han;
  for (int i = 0; i < 50; ++i) han += "\xE4\xB8\xAD";
  char name[NBUFN];
  makename(name, ("d/" + han + ".txt").c_str());
  EXPECT_EQ(std::string(name), han.substr(0, (NBUFN - 1) / 3 * 3));
}

std::string unique_name(const char* start) {
  char name[NBUFN];
  std::strcpy(name, start);
  unqname(name);
  return name;
}

TEST(BufferNames, MadeUnique) {
  EditorHarness ed;
  auto unique = [](const char* start) {
    std::string name = unique_name(start);
    bfind(name.c_str(), TRUE, 0);
    return name;
  };
  EXPECT_EQ(unique("free"), "free");  // not taken: unchanged
  bfind("file", TRUE, 0);
  for (const char* expect : {"file0", "file1", "file2", "file3", "file4", "file5", "file6",
                             "file7", "file8", "file9", "file90", "file91"})
    EXPECT_EQ(unique("file"), expect);
  bfind("", TRUE, 0);
  EXPECT_EQ(unique(""), "0");

  // A full-length name stays within the field and still finds free names.
  std::string full(NBUFN - 1, 'n');
  bfind(full.c_str(), TRUE, 0);
  for (int i = 0; i < 30; ++i) {
    std::string got = unique(full.c_str());
    EXPECT_EQ(got.size(), full.size());
    EXPECT_NE(got, full);
  }
}

// The walk goes on from where the last one for the same name ended, and starts again
// once a name may be free: a killed or renamed buffer's name is given out again.
TEST(BufferNames, AFreedNameIsGivenOutAgain) {
  EditorHarness ed;
  auto unique = unique_name;
  bfind("a.c", TRUE, 0);
  for (const char* taken : {"a.c0", "a.c1", "a.c2"}) {
    ASSERT_EQ(unique("a.c"), taken);
    bfind(taken, TRUE, 0);
  }
  EXPECT_EQ(unique("a.c"), "a.c3");
  EXPECT_EQ(unique("a.c"), "a.c3");  // not created: still free
  ASSERT_EQ(zotbuf(bfind("a.c1", FALSE, 0)), TRUE);
  EXPECT_EQ(unique("a.c"), "a.c1");
  bfind("a.c1", TRUE, 0);
  ASSERT_EQ(swbuffer(bfind("a.c0", FALSE, 0)), TRUE);
  ASSERT_EQ(docmd("set $cbufname renamed"), TRUE);
  EXPECT_EQ(unique("a.c"), "a.c0");
}

}  // namespace
