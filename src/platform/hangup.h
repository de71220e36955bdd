// The terminal going away: the signals that say so, and the one way out that keeps the
// unsaved work.
#pragma once

// SIGHUP and SIGTERM only set a flag; the key reader looks at it before every read and
// after every read a signal interrupted.
void catch_hangup_signals();
bool hangup_pending();

// Set by the editor: saves what would be lost and tells on standard error where it went.
extern void (*save_work_hook)();

// Ends the program with status 1 once the terminal is lost or cannot be taken back: the
// work is saved, the terminal restored as far as it still listens, then the message (if
// any) goes to standard output.
[[noreturn]] void terminal_lost(const char* message);
