// Keyboard macros: recording, playing, and the abort that stops either.
#pragma once

int ctlxlp(int f, int n);  // begin-macro
int ctlxrp(int f, int n);  // end-macro
int ctlxe(int f, int n);   // execute-macro
int ctrlg(int f, int n);   // abort-command
