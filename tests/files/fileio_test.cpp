// Reading text files line by line.
#include "files/fileio.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/status.h"
#include "support/editor_harness.h"

namespace {

// Every line of a file as ffgetline hands them out, and the status that ended the reading.
std::vector<std::string> read_all(const std::string& path, int* last = nullptr) {
  std::vector<std::string> lines;
  EXPECT_EQ(ffropen(path.c_str()), FIO_OK);
  int status, n;
  while ((status = ffgetline(&n)) == FIO_OK) lines.emplace_back(fline(), n);
  if (last != nullptr) *last = status;
  EXPECT_EQ(ffgetline(&n), FIO_EOF);  // and it stays at the end
  ffclose();
  return lines;
}

TEST(FileRead, LineFormat) {
  using Lines = std::vector<std::string>;
  struct Case {
    const char* name;
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"empty", "", {}},
      {"one line", "abc\n", {"abc"}},
      // Only LF ends a line: what to do with a CR before it is the caller's choice.
      {"CR LF without a final LF", "a\r\nb", {"a\r", "b"}},
      {"several CRs", "x\r\r\r\n\r\r\ny\n", {"x\r\r\r", "\r\r", "y"}},
      {"CRs inside stay", "a\rb\r\n", {"a\rb\r"}},
      {"only a CR at the end", "a\n\r", {"a", "\r"}},
      {"empty lines", "\n\n", {"", ""}},
      {"NUL and high bytes", std::string("a\0b\x80\xFF\n\0\n", 8), {std::string("a\0b\x80\xFF", 5), std::string(1, '\0')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int last = -1;
    EXPECT_EQ(read_all(temp_file("format.txt", c.bytes), &last), c.lines);
    EXPECT_EQ(last, FIO_EOF);
  }
}

TEST(FileRead, TheLineBufferGrowsByDoublingAndShrinksAgain) {
  // The 1000-character line starts just before the end of the first block read, so that it
  // is gathered in the line buffer.
  std::string lead(FBLOCK - 10, 'p');
  std::string path = temp_file("long.txt", lead + "\n" + std::string(1000, 'L') + "\nshort\n");
  ASSERT_EQ(ffropen(path.c_str()), FIO_OK);
  int n;
  ASSERT_EQ(ffgetline(&n), FIO_OK);
  EXPECT_EQ(n, FBLOCK - 10);
  ASSERT_EQ(ffgetline(&n), FIO_OK);
  EXPECT_EQ(n, 1000);
  EXPECT_EQ(std::string(fline(), n), std::string(1000, 'L'));
  EXPECT_EQ(flinesize(), 1024);
  ASSERT_EQ(ffgetline(&n), FIO_OK);
  EXPECT_STREQ(fline(), "short");
  EXPECT_EQ(flinesize(), FLINE_START);
  EXPECT_EQ(ffclose(), FIO_OK);
}

TEST(FileRead, LinesAcrossBlockEndsReadWhole) {
  // Lines of every length from 0 to 40 with CR LF ends fall across block ends at every
  // place, a CR on one side and its LF on the other included.
  std::vector<std::string> lines;
  std::string bytes;
  for (int i = 0; bytes.size() < 3 * FBLOCK + 100; ++i) {
    lines.push_back(std::string(static_cast<std::size_t>(i % 41), static_cast<char>('a' + i % 26)));
    bytes += lines.back() + "\r\n";
    lines.back() += '\r';
  }
  EXPECT_EQ(read_all(temp_file("blocks.txt", bytes)), lines);
}

TEST(FileRead, AFiveMegabyteLineReadsWhole) {
  std::string big(5 * 1024 * 1024, 'x');
  for (std::size_t i = 0; i < big.size(); i += 4099) big[i] = static_cast<char>(0x80 + i % 128);
  big[100] = '\0';
  std::string path = temp_file("big.txt", big + "\r\n" + "tail");
  ASSERT_EQ(ffropen(path.c_str()), FIO_OK);
  int n;
  ASSERT_EQ(ffgetline(&n), FIO_OK);
  ASSERT_EQ(n, static_cast<int>(big.size()) + 1);
  EXPECT_TRUE(std::string(fline(), n) == big + "\r");  // not printed: 5 MB
  EXPECT_TRUE(fline_ended());
  ASSERT_EQ(ffgetline(&n), FIO_OK);
  EXPECT_EQ(std::string(fline(), n), "tail");
  EXPECT_FALSE(fline_ended());
  ffclose();
}

TEST(FileRead, MissingFiles) {
  EXPECT_EQ(ffropen("/nonexistent/quill-file"), FIO_NOFILE);
  EXPECT_EQ(fexist("/nonexistent/quill-file"), FALSE);
  EXPECT_EQ(fexist(temp_file("exists.txt", "x").c_str()), TRUE);
}

}  // namespace
