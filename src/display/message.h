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
void mlputs(const char* s);
void mlputi(int i, int r);
void mlputli(long l, int r);
void mlputf(int s);
