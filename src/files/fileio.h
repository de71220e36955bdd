// Reading and writing text files line by line.
#pragma once

enum FioStatus { FIO_OK = 0, FIO_NOFILE, FIO_EOF, FIO_ERROR, FIO_NOMEM };

inline constexpr int FLINE_START = 128;  // the line buffer's size between long lines

int ffropen(const char* fn);
int ffgetline(int* nbytes);  // the line is in fline()[0, *nbytes), NUL-terminated
const char* fline();
int flinesize();             // the line buffer's capacity
int ffclose();
int fexist(const char* fname);
