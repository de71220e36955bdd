#include "platform/hangup.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/terminal.h"

void (*save_work_hook)() = nullptr;

namespace {

volatile sig_atomic_t hangup_flag = 0;

void note_hangup(int) { hangup_flag = 1; }

constexpr int fatal_signals[] = {SIGQUIT, SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL, SIGXCPU, SIGXFSZ};

// Set once the work is being saved: a second failure on the way out must not save again.
volatile sig_atomic_t leaving = 0;

void save_and_restore_terminal() {
  if (term.op_close != nullptr) term.op_close();
  if (save_work_hook != nullptr) save_work_hook();
}

// Nothing here is safe in a signal handler in general; the editor is single-threaded and
// the handler is reset before it runs, so a second fault ends the program at once.
void die_of_signal(int sig) {
  if (!leaving) {
    leaving = 1;
    save_and_restore_terminal();
  }
  signal(sig, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(sig);
  _exit(128 + sig);  // a signal the default action ignores still ends the editor
}

void drop_signal(int) {}

struct sigaction saved_int, saved_quit;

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

void catch_fatal_signals() {
  // Static: a stack overflow leaves no room on the normal stack for the handler.
  static char alternate_stack[256 * 1024];
  stack_t stack{};
  stack.ss_sp = alternate_stack;
  stack.ss_size = sizeof alternate_stack;
  sigaltstack(&stack, nullptr);
  struct sigaction action {};
  action.sa_handler = die_of_signal;
  sigemptyset(&action.sa_mask);
  for (int sig : fatal_signals) sigaddset(&action.sa_mask, sig);
  action.sa_flags = SA_ONSTACK | SA_RESETHAND;
  for (int sig : fatal_signals) sigaction(sig, &action, nullptr);
}

void shield_from_child_signals() {
  struct sigaction action {};
  action.sa_handler = drop_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, &saved_int);
  sigaction(SIGQUIT, &action, &saved_quit);
}

void unshield_from_child_signals() {
  sigaction(SIGINT, &saved_int, nullptr);
  sigaction(SIGQUIT, &saved_quit, nullptr);
}

void terminal_lost(const char* message) {
  if (leaving) std::exit(1);  // a second failure while saving
  leaving = 1;
  // The terminal first, so that what follows is readable on it if it is still there.
  if (term.op_close != nullptr) term.op_close();
  if (message != nullptr) std::printf("%s\n", message);
  std::fflush(stdout);
  if (save_work_hook != nullptr) save_work_hook();
  std::exit(1);
}
