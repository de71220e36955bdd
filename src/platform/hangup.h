// The terminal going away: the signals that say so, and the one way out that keeps the
// unsaved work.
#pragma once

// SIGHUP and SIGTERM only set a flag; the key reader looks at it before every read and
// after every read a signal interrupted.
void catch_hangup_signals();
bool hangup_pending();

// SIGQUIT, SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL, SIGXCPU and SIGXFSZ save the work as a
// hang-up does (on a stack of their own, so that a stack overflow still gets that far),
// give the terminal back, then end the program by the signal's own default action.
void catch_fatal_signals();

// While a child has the terminal, a ^C or ^\ typed there reaches the editor too: from
// release to reclaim both signals are caught and dropped. A caught signal, unlike an
// ignored one, is back at its default in the child once it runs a program.
void shield_from_child_signals();
void unshield_from_child_signals();

// Set by the editor: saves what would be lost and tells on standard error where it went.
extern void (*save_work_hook)();

// Ends the program with status 1 once the terminal is lost or cannot be taken back: the
// work is saved, the terminal restored as far as it still listens, then the message (if
// any) goes to standard output.
[[noreturn]] void terminal_lost(const char* message);
