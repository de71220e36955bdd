#include "platform/hangup.h"

#include <signal.h>

#include <cstdio>
#include <cstdlib>

#include "platform/terminal.h"

void (*save_work_hook)() = nullptr;

namespace {

volatile sig_atomic_t hangup_flag = 0;

void note_hangup(int) { hangup_flag = 1; }

}  // namespace

void catch_hangup_signals() {
  struct sigaction action {};
  action.sa_handler = note_hangup;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a blocked key read returns and sees the flag
  sigaction(SIGHUP, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool hangup_pending() { return hangup_flag != 0; }

void terminal_lost(const char* message) {
  static bool leaving = false;
  if (leaving) std::exit(1);  // a second failure while saving
  leaving = true;
  // The terminal first, so that what follows is readable on it if it is still there.
  if (term.op_close != nullptr) term.op_close();
  if (message != nullptr) std::printf("%s\n", message);
  std::fflush(stdout);
  if (save_work_hook != nullptr) save_work_hook();
  std::exit(1);
}
