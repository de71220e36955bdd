// File commands and the buffer-name routines.
#pragma once

int readin(const char* fname, int lockfl);
const char* makename(char* bname, const char* fname);  // bname of 128 bytes
void unqname(char* name);                              // name of 128 bytes, changed in place
