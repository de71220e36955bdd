// What the terminal is told about mouse reporting, captured at the tty.
#include "platform/mousemode.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "platform/keyinput.h"
#include "platform/terminal.h"
#include "support/scoped_fs.h"

namespace {

// Kept at namespace scope so that the replacement writer, a lambda with no captures, can reach it.
std::string sent;

class MouseMode : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_write_ = tty_write;
    sent.clear();
    tty_write = [](const char* bytes, long count) {
      sent.append(bytes, static_cast<size_t>(count));
      return count;
    };
  }
  // The mouse state is put back while tty_write still points at the capture, so whatever these
  // calls send ends up in `sent` and not on the real terminal.
  void TearDown() override {
    mouse_close();
    mouse_wanted(true);
    mouse_moves(1);
    mouse_move_reporting(true);
    tty_write = saved_write_;
    keyinput_reset();
  }
  // Hands over the capture and leaves it empty, so an expectation covers just the bytes sent since
  // the previous take().
  static std::string take() { return std::exchange(sent, std::string()); }

  ScopedEnv term_{"TERM", "xterm"};  // put back after the test, also where it sets its own
  long (*saved_write_)(const char*, long) = nullptr;
};

TEST_F(MouseMode, OpenAsksForReportsAndCloseStopsThemOnce) {
  mouse_open();
  EXPECT_EQ(take(), "\x1b[?1000h\x1b[?1006h\x1b[?1003l\x1b[?1002h");
  mouse_close();
  // Motion modes go off first and 1000 last, the reverse of the order in which opening set the
  // groups.
  EXPECT_EQ(take(), "\x1b[?1003l\x1b[?1002l\x1b[?1006l\x1b[?1000l");
  mouse_close();
  EXPECT_EQ(take(), "");
}

TEST_F(MouseMode, MotionReportingFollowsTheLevelAndThePause) {
  mouse_open();
  take();
  mouse_move_reporting(false);  // as incremental search does
  EXPECT_EQ(take(), "\x1b[?1003l\x1b[?1002l");
  mouse_moves(2);  // remembered; the pause holds
  EXPECT_EQ(take(), "\x1b[?1003l\x1b[?1002l");
  mouse_move_reporting(true);
  // Level 2, set during the pause, now shows: 1002 is cleared and 1003 set, where level 1 did the
  // opposite on opening.
  EXPECT_EQ(take(), "\x1b[?1002l\x1b[?1003h");
}

TEST_F(MouseMode, TheMouseFlagSwitchesAtOnceAndIsKeptForTheNextOpen) {
  mouse_wanted(false);
  mouse_open();
  EXPECT_EQ(take(), "");
  mouse_wanted(true);
  EXPECT_EQ(take(), "\x1b[?1000h\x1b[?1006h\x1b[?1003l\x1b[?1002h");
  mouse_wanted(false);
  EXPECT_EQ(take(), "\x1b[?1003l\x1b[?1002l\x1b[?1006l\x1b[?1000l");
  mouse_close();
  mouse_wanted(true);  // closed: nothing to tell
  EXPECT_EQ(take(), "");
}

TEST_F(MouseMode, ATerminalWithoutTheProtocolIsNotAsked) {
  setenv("TERM", "vt100", 1);
  mouse_open();
  EXPECT_EQ(take(), "");
}

}  // namespace
