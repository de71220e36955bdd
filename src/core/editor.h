// Start-up, the command loop, key reading and exit.
#pragma once

int quill_main(int argc, char** argv);  // the whole program; returns the exit status
void edinit(const char* bname);
void dcline(int argc, char** argv, int firstflag);
int editloop();
int execute(int c, int f, int n);
int tgetc();
void untgetc(int c);  // hands back the value tgetc gave last, to be read again
int get_key();
int getcmd();
// A long command looks now and then whether the abort key was typed ahead.
bool abort_typed();
// Counts one step of a long command and every ABORT_STEPS steps looks for the abort
// key; true, with "[Aborted]" written, once it was typed.
inline constexpr long ABORT_STEPS = 4096;
bool aborted_at(long& steps);
int progexit(int status);

// Commands of the editor core.
int quit(int f, int n);      // exit-quill
int quickexit(int f, int n); // quick-exit
int ctrlg(int f, int n);     // abort-command
int ctlxlp(int f, int n);    // begin-macro
int ctlxrp(int f, int n);    // end-macro
int ctlxe(int f, int n);     // execute-macro
int meta(int f, int n);      // meta-prefix
int cex(int f, int n);       // ctlx-prefix
int unarg(int f, int n);     // universal-argument
int nullproc(int f, int n);  // nop

int rdonly();   // refusal of a text change in VIEW mode
int resterr();  // refusal of a command in restricted mode

// Frees every buffer, screen and image and resets all state (used between in-process runs).
void editor_teardown();
