// Start-up, the command loop and exit.
#pragma once

int quill_main(int argc, char** argv);  // the whole program; returns the exit status
void edinit(const char* bname);
void dcline(int argc, char** argv, int firstflag);
int editloop();
int execute(int c, int f, int n);

// Frees every buffer, screen and image and resets all state (used between in-process runs).
void editor_teardown();
