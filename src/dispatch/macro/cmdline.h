// Command lines of the macro language: tokens, evaluated arguments, and running one
// line. The interpreter state (execstr, cmdstatus, execlevel) lives in base/globals.h.
#pragma once
#include "base/status.h"

// Argument buffers hold a token of at most 127 characters and its NUL.
inline constexpr int NTOKEN = 128;

// Copies the next token of src into tok (at most size - 1 characters and a NUL) and
// returns the position after it: past its delimiter, or at the end of the text.
const char* token(const char* src, char* tok, int size);

// The command-line side of every prompt: the next token of execstr, evaluated, into
// buf (cut to size - 1 characters). FALSE when it evaluates to an error.
int cmdline_arg(char* buf, int size);

// The next argument of the current command line, evaluated, whatever the mode.
int macarg(char* tok);  // tok of NTOKEN bytes

int docmd(const char* cline);  // runs one command line; its status

int execcmd(int f, int n);  // execute-command-line
