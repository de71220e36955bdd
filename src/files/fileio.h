// Reading and writing text files line by line.
#pragma once

enum FioStatus { FIO_OK = 0, FIO_NOFILE, FIO_EOF, FIO_ERROR, FIO_NOMEM };

int ffropen(const char* fn);
int ffgetline(int* nbytes);  // the line is in fline()[0, *nbytes)
const char* fline();
int ffclose();
int fexist(const char* fname);
