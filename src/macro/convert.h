// Numbers as the macro language reads and writes them: decimal text.
#pragma once

int asc_int(const char* st);  // leading blanks, "-" and "+" signs, digits; no digits give 0
char* int_asc(int i);         // decimal text in a static buffer the next call overwrites
char* long_asc(long num);      // the same for line numbers, in a buffer of its own
