// Leaving the editor for a moment: suspending it, a shell, one command, a command's
// output in a buffer, and the current buffer passed through a command.
#pragma once

int bktoshell(int f, int n);  // suspend-quill
int spawncli(int f, int n);   // i-shell
int spawn(int f, int n);      // shell-command
int execprg(int f, int n);    // execute-program
int pipecmd(int f, int n);    // pipe-command
int filter(int f, int n);     // filter-buffer
