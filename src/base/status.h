// Status values and the calling convention shared by every command.
#pragma once

inline constexpr int FALSE = 0;
inline constexpr int TRUE = 1;
inline constexpr int ABORT = 2;

// f is TRUE when a numeric argument was given; n is the argument, 1 by default.
using CommandFunction = int (*)(int f, int n);

// Command flags: what the previous command did (lastflag) and what this one does (thisflag).
inline constexpr int CF_LINEMOVE = 0x1;
inline constexpr int CF_KILL = 0x2;
inline constexpr int CF_SEARCH = 0x4;
inline constexpr int CF_YANK = 0x8;

// Global flag word ($gflags).
inline constexpr int GF_FIRSTFILE = 0x1;
inline constexpr int GF_NOREDRAW = 0x2;
inline constexpr int GF_EXIT = 0x4;
