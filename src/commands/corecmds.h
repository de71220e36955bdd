// Small commands of the editor: exit, the prefixes and nop.
#pragma once

int quit(int f, int n);      // exit-quill
int quickexit(int f, int n); // quick-exit
int meta(int f, int n);      // meta-prefix
int cex(int f, int n);       // ctlx-prefix
int unarg(int f, int n);     // universal-argument
int nullproc(int f, int n);  // nop
