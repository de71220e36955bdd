// Character classes and case tables.
#pragma once

extern unsigned char lowcase[256];  // nonzero: c is lower case, value its upper form
extern unsigned char upcase[256];   // nonzero: c is upper case, value its lower form

void initchars();
int is_lower(int c);
int is_upper(int c);
int is_letter(int c);
int chcase(int c);
int upperc(int c);
int lowerc(int c);
int uppercase(unsigned char* cp);
int lowercase(unsigned char* cp);
int setlower(const char* a, const char* b);
int setupper(const char* a, const char* b);
char* strrev(char* s);

// Changes the case of every character of s[0..len) in place, never its length: bytes
// by the case table, and under UTF-8 the characters beyond ASCII by their own pairs
// (the table's high pairs then stay out, since those bytes are parts of characters).
// True when anything changed.
bool change_case_text(char* s, int len, bool upper);
