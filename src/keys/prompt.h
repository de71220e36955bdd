// Prompts on the message line (the keyboard side).
#pragma once

int mlyesno(const char* prompt);
int mlreply(const char* prompt, char* buf, int nbuf);
int nextarg(const char* prompt, char* buf, int size, int terminator);
int getstring(char* buf, int nbuf, int eolchar);
int echochar(int c);
void echo_reset();  // a new answer begins: no part of a character from an old one waits
void ostring(const char* s);
void outstring(const char* s);
