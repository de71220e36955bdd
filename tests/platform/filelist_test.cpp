// The directory lister behind file-name completion.
#include "platform/filelist.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/scoped_fs.h"

namespace {

std::vector<std::string> listing(const std::string& pattern) {
  std::vector<std::string> out;
  for (const char* p = getffile(pattern.c_str()); p != nullptr; p = getnfile()) out.emplace_back(p);
  std::sort(out.begin(), out.end());
  return out;
}

class DirectoryLister : public ::testing::Test {
 protected:
  void SetUp() override {
    here.file("a.txt");
    here.dir("sub");
    ASSERT_EQ(mkfifo((here.path() + "/pipe").c_str(), 0600), 0);
  }
  ScopedDir here;
};

TEST_F(DirectoryLister, DirectoryPartPrefixesEveryEntry) {
  std::string d = here.path() + "/";
  std::vector<std::string> expected{d + "../", d + "./", d + "a.txt", d + "sub/"};  // no FIFO
  EXPECT_EQ(listing(d), expected);
  EXPECT_EQ(listing(d + "a"), expected);  // the part after the last "/" does not filter
}

TEST_F(DirectoryLister, WithoutSlashTheCurrentDirectoryByBareNames) {
  std::vector<std::string> expected{"../", "./", "a.txt", "sub/"};
  EXPECT_EQ(listing(""), expected);
  EXPECT_EQ(listing("zzz"), expected);
  EXPECT_EQ(listing("sub/"), (std::vector<std::string>{"sub/../", "sub/./"}));
}

TEST_F(DirectoryLister, EndsAndRestarts) {
  EXPECT_EQ(getffile((here.path() + "/missing/x").c_str()), nullptr);
  EXPECT_EQ(getnfile(), nullptr);

  ASSERT_NE(getffile("sub/"), nullptr);
  while (getnfile() != nullptr) {
  }
  EXPECT_EQ(getnfile(), nullptr);
  // A new listing starts from the first entry again, also in the middle of another.
  ASSERT_NE(getffile(""), nullptr);
  EXPECT_EQ(listing("").size(), 4u);
}

TEST_F(DirectoryLister, PathsTooLongAreNotListed) {
  EXPECT_EQ(getffile(std::string(300, 'x').c_str()), nullptr);
  // An entry whose path would not fit is skipped, the others are listed.
  std::string deep = here.path() + "/" + std::string(200, 'd');
  here.dir(std::string(200, 'd'));
  here.file(std::string(200, 'd') + "/" + std::string(60, 'n'));
  here.file(std::string(200, 'd') + "/short");
  std::vector<std::string> got = listing(deep + "/");
  EXPECT_NE(std::find(got.begin(), got.end(), deep + "/short"), got.end());
  for (const std::string& p : got) EXPECT_LT(p.size(), 256u) << p;
}

}  // namespace
