// Numbers as the macro language reads and writes them: decimal text.
#pragma once

int asc_int(const char* st);  // leading blanks, "-" and "+" signs, digits; no digits give 0
// The same for text that must be a number: blanks around it, a sign and at least one
// digit, nothing else. False (and *n untouched) for any other text.
bool whole_number(const char* st, int* n);
char* int_asc(int i);         // decimal text in a static buffer the next call overwrites
char* long_asc(long num);      // the same for line numbers, in a buffer of its own
