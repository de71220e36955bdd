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

