// Mode lines and the message line.
#pragma once
#include "text/window.h"

void modeline(Window* wp);
void upmode();
void upwind();
void getdtime(char* dest);
void mlwrite(const char* fmt, ...);
void mlforce(const char* s);
void mlabort(const char* s);
void mlerase();
void mlferase();
void mlout(int c);
// Shows the character at the start of s[0..len) at the message-line cursor by the display
// rules, without keeping it in lastmesg (the echo of prompts); returns the columns taken.
int mlshow_char(const char* s, int len);
void mlputs(const char* s);
void mlputi(int i, int r);
void mlputli(long l, int r);
void mlputf(int s);
