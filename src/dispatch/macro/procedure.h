// Procedures and command files: running a buffer's lines with the directives, storing
// procedures, and reporting where a macro failed.
#pragma once
#include <string>
#include "text/line.h"

inline constexpr int NPARAM = 16;  // a parameter name, "%" included, and its NUL

// One declared parameter of a stored procedure; the buffer owns the list.
struct Param {
  Param* next;
  char name[NPARAM];
};
void freeparams(Buffer* bp);  // releases the list and sets param_count to 0

inline constexpr int BLOCK_WHILE = 1;
inline constexpr int BLOCK_BREAK = 2;

// A loop matched before a run: the !while (or !break) line and its !endwhile.
struct WhileBlock {
  Line* begin;
  Line* end;
  int kind;
  WhileBlock* next;
};
void freewhile(WhileBlock* wp);

// Runs the buffer's text: TRUE, the status of the failing line, or FALSE for an error
// of the interpreter itself.
int dobuf(Buffer* bp);
// Runs the buffer n times, stopping at the first status other than TRUE; n of 0 or less
// runs it not at all.
int dobuf_times(Buffer* bp, int n);
int dofile(const char* fname);  // runs a command file
int startup(const char* sfname);  // a startup file ("" for ".quillrc"); TRUE when absent

// Reports a macro error at a line: " in < name> at line N"; sets exec_error.
void errormesg(const char* mesg, Buffer* bp, Line* lp);
// The text of the last error report, kept for the command loop to show once the screen
// is drawn (messages of the start-up that follow would hide it); empty afterwards.
std::string take_error_report();

// The debugger's stop before a line: TRUE to execute it, FALSE to abort the run.
// *skipflag is set when the "s" answer asks for one line without the debugger.
int debug(Buffer* bp, const char* eline, int* skipflag);

int storeproc(int f, int n);  // store-procedure
int execproc(int f, int n);   // execute-procedure, run
int execbuf(int f, int n);    // execute-buffer
int execfile(int f, int n);   // execute-file, source

// A procedure buffer goes away: its parameters are released and storing into it stops.
void release_procedure(Buffer* bp);

// Copies name with ".cmd" appended into dest of NFILEN bytes; false when it does not fit.
bool with_cmd_suffix(char* dest, const char* name);

// The -i option of the editor's command line: assigns value to the variable name as
// set does; FALSE, with "%No such variable as 'name'", when there is none.
int startup_variable(const char* name, const char* value);
