// The buffer commands and the buffer list: selecting, cycling, deleting, renaming and
// listing buffers, and the lazy reading of the files named on the command line.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "commands/buffercmds.h"
#include "commands/motion.h"
#include "base/bounded.h"
#include "base/globals.h"
#include "display/display.h"
#include "files/file_fixture.h"
#include "support/editor_harness.h"
#include "text/buffer.h"
#include "windows/wincmds.h"

using file_test::answer;

namespace {

// Control-G as a reply to a prompt. usebuffer and killbuffer then return ABORT, while namebuffer
// returns plain FALSE.
const std::string ABORT_KEY = "\x07";

// Each test boots its own editor. Commands are mostly called straight from the test's thread,
// which works because the editor's thread is blocked waiting for a key; tests that need the real
// prompt or pop-up on the screen type keys instead.
class BufferList : public ::testing::Test {
 protected:
  EditorHarness ed;

  // The lines of "[Buffers]" after makelist.
  static std::vector<std::string> listing(int iflag = FALSE) {
    // EXPECT, not ASSERT, since a fatal assertion can only stand in a function returning void.
    EXPECT_EQ(makelist(iflag), TRUE);
    std::vector<std::string> lines;
    // The walk ends at the header, the ring's sentinel. The text is copied by length, so it needs
    // no terminator.
    for (Line* lp = blistp->first(); lp != blistp->header; lp = lp->next) lines.emplace_back(lp->text(), lp->length());
    return lines;
  }
  // The buffer names in the listing, in its order.
  static std::string listed_names(int iflag = FALSE) {
    std::string names;
    std::vector<std::string> lines = listing(iflag);
    for (std::size_t i = 3; i < lines.size(); ++i) {
      // The name starts at 25: 4 for ACTN, 11 for the modes and 7 for the size, with a space after
      // each. substr would throw on a line shorter than that.
      std::string rest = lines[i].substr(25);
      // The name is cut at its first blank, so this suits only names without spaces. One space is
      // added after each, hence the trailing one in the expected strings.
      names += rest.substr(0, rest.find(' ')) + " ";
    }
    return names;
  }
};

// bfind puts a new buffer in its sorted place, but renaming leaves the record where it is: "a"
// becomes "z" and still comes first.
TEST_F(BufferList, ListsInNameOrderAndARenamedBufferKeepsItsPlace) {
  for (const char* n : {"b", "a", "c"}) bfind(n, TRUE, 0);
  EXPECT_EQ(listed_names(), "a b c main ");
  swbuffer(bfind("a", FALSE, 0));
  // The reply is given before the call because namebuffer reads it while it runs.
  answer("z\r");
  ASSERT_EQ(namebuffer(FALSE, 1), TRUE);
  EXPECT_STREQ(curbp->name, "z");
  EXPECT_EQ(listed_names(), "z b c main ");
}

TEST_F(BufferList, TheLayoutColumnByColumn) {
  // Set before "notes" is made, as a buffer gets its modes at creation. "main" already exists, so
  // its mode column stays all dots.
  gmode = MODE_WRAP | MODE_EXACT;
  Buffer* bp = bfind("notes", TRUE, 0);  // takes the global modes
  swbuffer(bp);
  EditorHarness::set_text("abc\n\nhello");  // 4 + 1 + 6 characters
  // This has to follow set_text, which clears the changed flag. The three flags fill the places
  // after "@" in the ACTN column, and the two modes add V and B to the W and E that came from
  // gmode.
  bp->flags |= BUF_CHANGED | BUF_TRUNCATED | BUF_NARROWED;
  bp->modes |= MODE_VIEW | MODE_ABBREV;
  copy_field(bp->file_name, "/tmp/notes.txt");
  // Sixteen characters overrun the fifteen-column name field, so one space follows and the file
  // name starts a column late. The fourteen-character name below gets two spaces and stays
  // aligned.
  Buffer* wide = bfind("a-name-of-16-chr", TRUE, 0);
  copy_field(wide->file_name, "wide.c");
  Buffer* narrow = bfind("fourteen-chars", TRUE, 0);
  copy_field(narrow->file_name, "narrow.c");

  std::vector<std::string> lines = listing();
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "ACTN   Modes        Size Buffer          File");
  EXPECT_EQ(lines[1], "---- ----------- ------- --------------- ----");
  EXPECT_EQ(lines[2], "     W..E.......         Global Modes");
  EXPECT_EQ(lines[3], "@    W..E.......       0 a-name-of-16-chr wide.c");
  EXPECT_EQ(lines[4], "@    W..E.......       0 fourteen-chars  narrow.c");
  EXPECT_EQ(lines[5], "@    ...........       0 main ");
  EXPECT_EQ(lines[6], "@*#< W..EV.....B      11 notes           /tmp/notes.txt");

  dispundo = TRUE;
  bp->last_access = 42;
  bp->undo_count = 1234;
  lines = listing();
  EXPECT_EQ(lines[6], "@*#< W..EV.....B      11 notes           /tmp/notes.txt   42   1234");
  Buffer* mainbp = bfind("main", FALSE, 0);
  mainbp->last_access = 7;
  lines = listing();
  // With no file name, padding carries the access time to offset 50: 25 + 5 + 20. In "notes" the
  // file name already ends at 55, so the two numbers follow it directly. They are 5 and 7 wide.
  EXPECT_EQ(lines[5], "@    ...........       0 main " + std::string(20, ' ') + "    7      0");  // never changed
}

// Under UTF-8 the file column is lined up by the columns a name is shown in, not its bytes.
TEST(BufferListUtf8, TheFileColumnStaysInPlaceAfterNamesBeyondAscii) {
  HarnessOptions options;
  options.utf8 = true;
  EditorHarness ed(options);
  struct Row { const char* name; const char* file; std::string listed; };
  // Name and padding make sixteen columns in each row: 2 + 14 for the accented name, 4 + 12 for
  // two double-width characters, and 1 + 8 + 7 where the override is shown in its eight-column
  // escaped form.
  const Row rows[] = {
      {"n\xC3\xA9", "n\xC3\xA9.txt", "n\xC3\xA9" + std::string(14, ' ') + "n\xC3\xA9.txt"},
      {"\xE4\xB8\xAD\xE6\x96\x87", "wide.txt", "\xE4\xB8\xAD\xE6\x96\x87" + std::string(12, ' ') + "wide.txt"},
      {"r\xE2\x80\xAE", "rlo.txt", "r\xE2\x80\xAE" + std::string(7, ' ') + "rlo.txt"},  // "r<U+202E>"
  };
  for (const Row& row : rows) copy_field(bfind(row.name, TRUE, 0)->file_name, row.file);
  ASSERT_EQ(makelist(FALSE), TRUE);
  std::vector<std::string> lines;
  for (Line* lp = blistp->first(); lp != blistp->header; lp = lp->next) lines.emplace_back(lp->text(), lp->length());
  for (const Row& row : rows) {
    bool found = false;
    // The length test keeps substr from throwing on short lines. Any line may match, so the order
    // of the rows does not matter here.
    for (const std::string& line : lines) found |= line.size() > 25 && line.substr(25) == row.listed;
    EXPECT_TRUE(found) << row.file;
  }
}

TEST_F(BufferList, WithAnArgumentTheInternalBuffersAreListedToo) {
  EXPECT_EQ(listed_names(), "main ");
  std::string all = listed_names(TRUE);
  for (const char* name : {"[Buffers]", "[Screens]", "[Undos]", "main"})
    EXPECT_NE(all.find(std::string(name) + " "), std::string::npos) << all;
}

TEST_F(BufferList, ListBuffersShowsTheList) {
  popflag = FALSE;  // in a window, where it can be read
  ASSERT_EQ(listbuffers(FALSE, 1), TRUE);
  Window* shown = nullptr;
  for (Window* wp = wheadp; wp != nullptr; wp = wp->next)
    if (wp->buffer == blistp) shown = wp;
  ASSERT_NE(shown, nullptr);
  // The command was called directly and no key has arrived, so the screen must be redrawn by hand
  // before its rows are read.
  update(TRUE);
  EXPECT_EQ(ed.row(shown->top_row).substr(0, 10), "ACTN   Mod") << ed.rows_text();
  EXPECT_EQ(ed.row(shown->top_row + 3).substr(0, 29), "@    ...........       0 main") << ed.rows_text();
}

TEST(BufferListLazily, ACommandLineFileIsListedUnreadUntilShown) {
  std::string first = temp_file("lazy/first.txt", "one\n");
  std::string second = temp_file("lazy/second.txt", "two\nlines\n");
  // The files must exist before the editor starts with their names. The first is read and shown at
  // once, giving "@" and a size of 4; the second has neither "@" nor a size until swbuffer reads
  // it, then counts 4 + 6 = 10.
  EditorHarness ed(HarnessOptions{.args = {first, second}});
  ASSERT_EQ(makelist(FALSE), TRUE);
  std::vector<std::string> lines;
  for (Line* lp = blistp->first(); lp != blistp->header; lp = lp->next) lines.emplace_back(lp->text(), lp->length());
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[3].substr(0, 40), "@    ...........       4 first.txt      ");
  EXPECT_EQ(lines[4].substr(0, 40), "     ...........       0 second.txt     ");
  swbuffer(bfind("second.txt", FALSE, 0));
  ASSERT_EQ(makelist(FALSE), TRUE);
  EXPECT_EQ(std::string(blistp->last()->text(), 40), "@    ...........      10 second.txt     ");
}

// A number too wide for its field is cut to whole thousands with a K: 12345678 in seven columns
// gives " 12345K". If that is too wide as well, the field is filled with stars, as 123456K is in
// three columns.
TEST_F(BufferList, FlongAscRightAlignsAndNeverOverflows) {
  struct Case {
    int width;
    long num;
    const char* text;
  } cases[] = {{7, 0, "      0"},         {7, 1234567, "1234567"}, {7, 12345678, " 12345K"},
               {7, 100000000, "100000K"}, {5, 99999, "99999"},     {5, 123456, " 123K"},
               {3, 123456789, "*"},       {1, 7, "7"},             {0, 5, ""},
               {7, -42, "    -42"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " " + std::to_string(c.num));
    char dest[16];
    // The fill exposes stray writes. The text ends with its NUL at dest[width], so the next byte
    // must still be "#"; at the greatest width, 7, that is index 8 of 16.
    std::memset(dest, '#', sizeof dest);
    flong_asc(dest, c.width, c.num);
    std::string expected = c.text;
    // A single star in the table stands for a field full of them.
    if (expected == "*") expected = std::string(static_cast<std::size_t>(c.width), '*');
    EXPECT_EQ(std::string(dest), expected);
    EXPECT_EQ(dest[c.width + 1], '#');  // nothing written past width + 1
  }
}

TEST_F(BufferList, NextBufferCyclesVisibleBuffers) {
  bfind("b", TRUE, 0);
  bfind("a", TRUE, 0);
  bfind("hidden", TRUE, BUF_INVISIBLE);
  EXPECT_STREQ(getdefb()->name, "a");
  ASSERT_STREQ(curbp->name, "main");
  EXPECT_EQ(nextbuffer(FALSE, 1), TRUE);
  EXPECT_STREQ(curbp->name, "a");  // wrapped past the end
  // From "a" the first step reaches "b" and the second skips "hidden" to land on "main".
  EXPECT_EQ(nextbuffer(TRUE, 2), TRUE);
  EXPECT_STREQ(curbp->name, "main");
  // A count below one is refused and the current buffer stays.
  EXPECT_EQ(nextbuffer(TRUE, 0), FALSE);
  EXPECT_EQ(nextbuffer(TRUE, -1), FALSE);
  EXPECT_STREQ(curbp->name, "main");
}

TEST_F(BufferList, NextBufferWithOnlyInvisibleOthersFails) {
  bfind("hidden", TRUE, BUF_INVISIBLE);
  EXPECT_EQ(getdefb(), nullptr);
  EXPECT_EQ(nextbuffer(FALSE, 1), FALSE);
  EXPECT_STREQ(curbp->name, "main");
}

TEST_F(BufferList, SwitchingToABufferShownElsewhereStartsAtThatWindowsPoint) {
  EditorHarness::set_text("one\ntwo\nthree\nfour");
  Buffer* text = curbp;
  ASSERT_EQ(splitwind(FALSE, 1), TRUE);
  // Either half of the split may be the current one, so the other is looked up.
  Window* other = curwp == wheadp ? wheadp->next : wheadp;
  other->point_line = text->first()->next->next;  // "three", in the other window
  other->point_offset = 2;
  text->dot_line = text->first();  // a saved point that must not be used
  Buffer* b = bfind("b", TRUE, 0);
  // Leaving and returning with the current window makes swbuffer choose a point again, while the
  // other window goes on showing the text.
  ASSERT_EQ(swbuffer(b), TRUE);
  ASSERT_EQ(swbuffer(text), TRUE);
  EXPECT_EQ(EditorHarness::text_with_point(), "one\ntwo\nth|ree\nfour");
}

TEST_F(BufferList, SelectBufferOffersTheNextBufferAndCreatesNewOnes) {
  bfind("other", TRUE, 0);
  file_test::bind_for_test(KEY_CTLX | 'B', usebuffer);
  // The literal is split because a hex escape takes every hex digit after it, and "b" is one.
  // Typing leaves the editor waiting inside the prompt, so the message line can be read.
  ed.type("\x18" "b");
  EXPECT_EQ(ed.message().rfind("Use buffer", 0), 0u);
  EXPECT_NE(ed.message().find("other"), std::string::npos);  // the default offered
  ed.type("\r");
  EXPECT_STREQ(curbp->name, "other");

  answer("fresh\r");
  ASSERT_EQ(usebuffer(FALSE, 1), TRUE);
  EXPECT_STREQ(curbp->name, "fresh");
  EXPECT_FALSE(curbp->flags & BUF_INVISIBLE);
  answer("secret\r");
  ASSERT_EQ(usebuffer(TRUE, 1), TRUE);  // with an argument: made invisible
  EXPECT_TRUE(curbp->flags & BUF_INVISIBLE);
  answer(ABORT_KEY);
  EXPECT_EQ(usebuffer(FALSE, 1), ABORT);
  EXPECT_STREQ(curbp->name, "secret");
}

TEST_F(BufferList, DeleteBuffer) {
  answer("main\r");
  EXPECT_EQ(killbuffer(FALSE, 1), FALSE);
  EXPECT_EQ(ed.message(), "Buffer is being displayed");
  EXPECT_NE(bfind("main", FALSE, 0), nullptr);

  Buffer* gone = bfind("gone", TRUE, 0);
  gone->flags |= BUF_CHANGED;
  answer("gone\ry");  // the name, then "Discard changes"
  EXPECT_EQ(killbuffer(FALSE, 1), TRUE);
  EXPECT_EQ(bfind("gone", FALSE, 0), nullptr);

  Buffer* kept = bfind("kept", TRUE, 0);
  kept->flags |= BUF_CHANGED;
  answer("kept\rn");
  EXPECT_EQ(killbuffer(FALSE, 1), FALSE);
  EXPECT_NE(bfind("kept", FALSE, 0), nullptr);

  answer("never-was\r");  // created, then deleted
  EXPECT_EQ(killbuffer(FALSE, 1), TRUE);
  EXPECT_EQ(bfind("never-was", FALSE, 0), nullptr);
  answer(ABORT_KEY);
  EXPECT_EQ(killbuffer(FALSE, 1), ABORT);
}

TEST_F(BufferList, NameBufferAsksAgainForATakenName) {
  bfind("taken", TRUE, 0);
  // The first name belongs to another buffer, so the prompt comes back and takes the second.
  answer("taken\rfree\r");
  ASSERT_EQ(namebuffer(FALSE, 1), TRUE);
  EXPECT_STREQ(curbp->name, "free");
  EXPECT_NE(bfind("taken", FALSE, 0), nullptr);
  answer("free\r");  // its own name is no other buffer's
  EXPECT_EQ(namebuffer(FALSE, 1), TRUE);
  answer("\r");
  EXPECT_EQ(namebuffer(FALSE, 1), FALSE);
  answer(ABORT_KEY);
  EXPECT_EQ(namebuffer(FALSE, 1), FALSE);
  EXPECT_STREQ(curbp->name, "free");
}

TEST_F(BufferList, PopBufferShowsABufferWithoutChangingAWindow) {
  Buffer* shown = bfind("shown", TRUE, 0);
  addline(shown, "popped text");
  Buffer* before = curwp->buffer;
  file_test::bind_for_test(KEY_CTLX | 'Q', popbuffer);
  // Run through the command loop, the pop-up holds the screen on the editor's thread while the
  // test reads it; type returns as soon as the next key is awaited.
  ed.type("\x18qshown\r");
  EXPECT_EQ(ed.row(0).substr(0, 11), "popped text") << ed.rows_text();
  ed.type(" ");  // ends the pop-up
  EXPECT_EQ(curwp->buffer, before);
  EXPECT_EQ(ed.row(0).substr(0, 11), std::string(11, ' ')) << ed.rows_text();
}

TEST_F(BufferList, UnmarkBufferClearsTheChangedFlag) {
  // set_text leaves the buffer unchanged, so the flag checked below comes from linsert alone.
  EditorHarness::set_text("x");
  linsert(1, 'y');
  ASSERT_TRUE(curbp->flags & BUF_CHANGED);
  EXPECT_EQ(unmark(FALSE, 1), TRUE);
  EXPECT_FALSE(curbp->flags & BUF_CHANGED);
  // The mode line has to be drawn again once the flag is gone.
  EXPECT_TRUE(curwp->update_flags & WIN_MODE);
}

}  // namespace
