// Buffer and global modes, window colours, and the buffer-position report.
#pragma once

inline constexpr int NCOLORS = 16;
extern const char* const cname[NCOLORS];  // index = colour number

int lookup_color(const char* name);  // number of an upper-case colour name, or -1
int adjustmode(int kind, int global);  // kind TRUE adds, FALSE deletes

int setmod(int f, int n);     // add-mode
int delmode(int f, int n);    // delete-mode
int setgmode(int f, int n);   // add-global-mode
int delgmode(int f, int n);   // delete-global-mode
int setsyntaxcolor(int f, int n);  // set-syntax-color
int showcpos(int f, int n);   // buffer-position
int clrmes(int f, int n);     // clear-message-line
int writemsg(int f, int n);   // write-message, print
