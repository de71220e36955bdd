/*
 * Signals and note_resize raise one flag; take_resize lowers it and runs the callback. Changes
 * that come before it is taken merge into one.
 */
#include "platform/resize.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>

namespace {

volatile std::sig_atomic_t size_changed = 0;

void on_winch(int) { size_changed = 1; }

bool tty_size(int& rows, int& cols) {
  struct winsize ws {};
  // Standard input is asked when standard output cannot tell.
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) < 0 && ioctl(STDIN_FILENO, TIOCGWINSZ, &ws) < 0) return false;
  if (ws.ws_row == 0 || ws.ws_col == 0) return false;
  rows = ws.ws_row;
  cols = ws.ws_col;
  return true;
}

}  // namespace

void (*on_resize)() = nullptr;
bool (*terminal_size)(int& rows, int& cols) = tty_size;

void catch_resize() {
  struct sigaction sa {};
  sa.sa_handler = on_winch;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;  // the key reader waits in poll, which returns for it anyway
  sigaction(SIGWINCH, &sa, nullptr);
}

void note_resize() { size_changed = 1; }

bool resize_pending() { return size_changed != 0; }

void take_resize() {
  // Cleared first, so that a change arriving while on_resize runs raises the flag again and is not
  // lost.
  size_changed = 0;
  if (on_resize != nullptr) on_resize();
}
