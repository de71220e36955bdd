// The global editor state. Each piece of state is one global, listed once here with its
// type and starting value, so that start-up (and every in-process test) can put all of it
// back to its defaults in one step.
#pragma once
#include "base/limits.h"
#include "base/status.h"
#include "base/keycode.h"

// The records the state points to are defined above this room.
struct Buffer;
// An incomplete type is enough here because the list holds only pointers to it. Code that follows
// first_screen, as swbuffer does through next and window_head, must also include the header with
// the full definition. Including that header here would make this lowest room depend on a higher
// one.
struct Screen;
// curwp and curbp are separate globals that have to agree: swbuffer sets curbp and then attaches
// curwp to the same buffer. Code that changes one of them alone leaves commands reading the point
// from one buffer and the modes from another.
struct Window;

// The name and version as the mode line and --version show them.
inline constexpr char PRODUCT[] = "LoomWriter";
// The array takes its size from the literal, so sizeof gives 5 here: four characters and the NUL.
// Being inline, it is one object shared by all the sources that include this header.
inline constexpr char VERSION[] = "4.00";

// The values for kbdmode are plain numbers and not bits to be combined, so they are compared with
// ==. Zero is the starting value in the list below, which means that after reset_globals no macro
// is being played or recorded.
inline constexpr int KBD_STOP = 0;
inline constexpr int KBD_PLAY = 1;
inline constexpr int KBD_RECORD = 2;
// The size of kbdm in keys, not bytes. An element is an int because a key code carries flags above
// its low byte: KEY_CTRL | 'U' is 0x155 and would not fit in a char. Valid indexes run from 0 to
// 4095; kbdptr and kbdend may reach kbdm + 4096 as an end mark, but nothing may be read or written
// there.
inline constexpr int MACRO_KEYS = 4096;

// X(type, name, default)
#define QUILL_SCALAR_GLOBALS(X)                                   \
  /* command loop */                                              \
  X(int, thisflag, 0)                                             \
  X(int, lastflag, 0)                                             \
  X(int, prefix, 0)                                               \
  X(int, prenum, 1)                                               \
  X(int, predef, FALSE)                                           \
  X(int, reptc, KEY_CTRL | 'U')                                   \
  X(int, abortc, KEY_CTRL | 'G')                                  \
  X(int, quotec, KEY_CTRL | 'Q')                                  \
  X(int, sterm, KEY_CTRL | '[')                                   \
  X(int, isterm, KEY_CTRL | '[')                                  \
  X(int, eexitflag, FALSE)                                        \
  X(int, eexitval, 0)                                             \
  X(int, gflags, GF_FIRSTFILE)                                    \
  X(int, exec_error, FALSE)                                       \
  X(int, restflag, FALSE)                                         \
  X(int, lastkey, 0)                                              \
  X(int, cpending, FALSE)                                         \
  X(int, charpending, 0)                                          \
  X(int, discmd, TRUE)                                            \
  X(int, disinp, TRUE)                                            \
  X(int, clexec, FALSE)                                           \
  X(int, timeflag, FALSE)                                         \
  X(int, posflag, FALSE)                                          \
  /* keyboard macro */                                            \
  X(int, kbdmode, KBD_STOP)                                       \
  X(int, kbdrep, 0)                                               \
  X(int*, kbdptr, nullptr)                                        \
  X(int*, kbdend, nullptr)                                        \
  /* buffers, windows, screens */                                 \
  X(Screen*, first_screen, nullptr)                                \
  X(Buffer*, bheadp, nullptr)                                     \
  X(Buffer*, blistp, nullptr)                                     \
  X(Buffer*, slistp, nullptr)                                     \
  X(Buffer*, ulistp, nullptr)                                     \
  X(Buffer*, curbp, nullptr)                                      \
  X(Window*, curwp, nullptr)                                      \
  X(Window*, wheadp, nullptr)                                     \
  X(Window*, swindow, nullptr)                                    \
  X(int, access_time, 0)                                          \
  X(int, gmode, 0)                                                \
  X(int, gfcolor, 7)                                              \
  X(int, gbcolor, 0)                                              \
  /* mouse */                                                     \
  X(int, lastxpos, 1000)                                          \
  X(int, lastypos, 1000)                                          \
  X(int, lastmcmd, 0)                                             \
  X(int, nclicks, 0)                                              \
  X(int, scrcounter, 0)                                           \
  /* kill ring */                                                 \
  X(int, yankflag, FALSE)                                         \
  /* files */                                                     \
  X(int, ssave, TRUE)                                             \
  X(int, newscreenflag, FALSE)                                    \
  X(int, cryptflag, FALSE)                                        \
  /* undo */                                                      \
  X(int, undoflag, TRUE)                                          \
  X(int, undoing, FALSE)                                          \
  X(int, dispundo, FALSE)                                         \
  /* display */                                                   \
  X(int, tabsize, 8)                                              \
  X(int, stabsize, 0)                                             \
  X(int, disphigh, FALSE)                                         \
  X(int, sscroll, FALSE)                                          \
  X(int, hscroll, TRUE)                                           \
  X(int, hjump, 1)                                                \
  X(int, hilite, 10)                                              \
  X(int, modeflag, TRUE)                                          \
  X(int, popflag, TRUE)                                           \
  X(int, popwait, TRUE)                                           \
  X(int, sgarbf, TRUE)                                            \
  X(int, mpresf, FALSE)                                           \
  X(int, tinyterm, FALSE)                                         \
  X(int, vtrow, 0)                                                \
  X(int, vtcol, 0)                                                \
  X(int, ttrow, 1000)                                             \
  X(int, ttcol, 1000)                                             \
  X(int, currow, 0)                                               \
  X(int, curcol, 0)                                               \
  X(int, lbound, 0)                                               \
  X(int, taboff, 0)                                               \
  X(char*, lastptr, nullptr)                                      \
  /* motion */                                                    \
  X(int, curgoal, 0)                                              \
  X(int, overlap, 2)                                              \
  X(int, wlflag, FALSE)                                           \
  /* self-insertion */                                            \
  X(int, fillcol, 72)                                             \
  X(int, gasave, 256)                                             \
  X(int, gacount, 256)                                            \
  /* macro interpreter */                                         \
  X(const char*, execstr, nullptr)                                \
  X(int, cmdstatus, TRUE)                                         \
  X(int, execlevel, 0)                                            \
  X(int, mstore, FALSE)                                           \
  X(Buffer*, bstore, nullptr)                                     \
  X(int, macbug, FALSE)                                           \
  X(int, seed, 1)                                                 \
  X(long, envram, 0)                                              \
  /* settings read and set by the macro language ahead of their features */ \
  X(int, ab_bell, FALSE)                                          \
  X(int, ab_cap, FALSE)                                           \
  X(int, ab_quick, FALSE)                                         \
  X(int, mouseflag, TRUE)                                         \
  X(int, mouse_move, 1)                                           \
  X(int, diagflag, FALSE)                                         \
  X(int, xpos, 0)                                                 \
  X(int, ypos, 0)                                                 \
  X(int, searchtype, 0)                                           \
  X(char*, patmatch, nullptr)                                     \
  X(int, hscrollbar, TRUE)                                        \
  X(int, vscrollbar, TRUE)                                        \
  X(int, flickcode, TRUE)                                         \
  X(int, deskcolor, 0)

// X(name, size, default text)
#define QUILL_TEXT_GLOBALS(X)        \
  X(lastmesg, NSTRING, "")           \
  X(lasttime, NTIME, "")             \
  X(paralead, NSTRING, " \t")        \
  X(fmtlead, NSTRING, "")            \
  X(wordlist, 256, "")               \
  X(lterm, NSTRING, "")              \
  X(golabel, NSTRING, "")            \
  X(rval, NSTRING, "")               \
  X(tracking, NSTRING, "")           \
  X(pat, NPAT, "")                   \
  X(tap, NPAT, "")                   \
  X(rpat, NPAT, "")                  \
  X(palstr, 49, "")                  \
  X(sres, NSTRING, "")

// The default is dropped here and used in globals.cpp: X(int, fillcol, 72) becomes extern int
// fillcol; in this header, int fillcol = 72; as the definition and fillcol = 72; in reset_globals.
// A default must therefore be valid both as an initializer and in an assignment. The type is
// pasted in front of the name, so an array type cannot be listed, and a type with a comma outside
// parentheses would be split into two macro arguments.
#define QUILL_DECLARE_SCALAR(type, name, init) extern type name;
// The size stays in the declaration so that sizeof works on the field in all sources and
// copy_field can deduce its N. The size includes the NUL: lastmesg has NSTRING, 128 bytes, and
// copy_field cuts a text to 127 characters there. A default has to be a string literal that fits
// with its NUL, because reset_globals copies sizeof init bytes without comparing that with the
// field's size.
#define QUILL_DECLARE_TEXT(name, size, init) extern char name[size];
// The list macros stay defined after this use because globals.cpp expands them again with its own
// X. Inside a list, each line but the last needs its trailing backslash, and a remark must be a
// block comment: the lines are joined before comments are removed, so a // remark would swallow
// the rest of the list.
QUILL_SCALAR_GLOBALS(QUILL_DECLARE_SCALAR)
QUILL_TEXT_GLOBALS(QUILL_DECLARE_TEXT)
#undef QUILL_DECLARE_SCALAR
#undef QUILL_DECLARE_TEXT

extern int kbdm[MACRO_KEYS];

// Puts every global of the lists above back to its starting value.
void reset_globals();
// Asks the command loop to end the editor with this exit status.
int progexit(int status);
