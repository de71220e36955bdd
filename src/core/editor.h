// Start-up, the command loop, key reading and exit.
#pragma once

int quill_main(int argc, char** argv);  // the whole program; returns the exit status
void edinit(const char* bname);
void dcline(int argc, char** argv, int firstflag);
int editloop();
int execute(int c, int f, int n);
int tgetc();
int get_key();
int getcmd();

// Commands of the editor core.
int quit(int f, int n);      // exit-quill
int quickexit(int f, int n); // quick-exit
int ctrlg(int f, int n);     // abort-command
int meta(int f, int n);      // meta-prefix
int cex(int f, int n);       // ctlx-prefix
int unarg(int f, int n);     // universal-argument
int nullproc(int f, int n);  // nop

int resterr();  // refusal of a command in restricted mode

// Frees every buffer, screen and image and resets all state (used between in-process runs).
void editor_teardown();
