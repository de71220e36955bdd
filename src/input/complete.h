// Names read with completion (commands, buffers, file names), the search-style prompt
// and the visible echo of a text on the message line.
#pragma once
#include "base/status.h"
#include "text/line.h"

enum CompletionKind { CMP_BUFFER = 0, CMP_COMMAND = 1, CMP_FILENAME = 2 };

// Room of the completion buffer: the longest answer (a file name) and its NUL.
inline constexpr int NCOMPLETE = NFILEN + 1;

// Reads a name of the given kind, at most maxlen characters. Returns the answer (in the
// completion buffer, valid until the next completing prompt, or `defval` itself when
// Enter is typed at once), or null when aborted.
const char* complete(const char* prompt, const char* defval, int kind, int maxlen);

CommandFunction getname(const char* prompt);  // null when aborted or not a command
// The same for commands that report the outcome: TRUE with *fn set; ABORT when the
// prompt was aborted; FALSE with "[No such function]" when the name is no command.
int getcommand(const char* prompt, CommandFunction* fn);
Buffer* getcbuf(const char* prompt, const char* defval, int createflag);
const char* gtfilename(const char* prompt);  // the current buffer's file name as default

// Completers: extend the typed text name[0, *cpos) in place, echoing what they add. A
// unique complete match is reported by storing its NUL and counting it in *cpos.
void comp_command(char* name, int* cpos);
void comp_buffer(char* name, int* cpos);
void comp_file(char* name, int* cpos);

// The candidates that begin with name[0, cpos), shown in "[Completion list]".
void clist_command(const char* name, int cpos);
void clist_buffer(const char* name, int cpos);
void clist_file(const char* name, int cpos);

// Writes prompt, "[" default "]" when there is one, and "<" terminator ">: "; returns
// the column where typing starts (0, writing nothing, while $discmd is off).
int mlprompt(const char* prompt, const char* dflt, int iterm);
// Echoes text in visible form from `col`, ending with "$" at `maxcol`; the final column.
int echostring(const char* text, int col, int maxcol);
