// Motion and marks, and the column rules everything else reuses.
#pragma once
#include "text/line.h"

int gotobol(int f, int n);
int gotoeol(int f, int n);
int backchar(int f, int n);
int forwchar(int f, int n);
int gotobob(int f, int n);
int gotoeob(int f, int n);
int backline(int f, int n);
int forwline(int f, int n);
int gotoline(int f, int n);
int backpage(int f, int n);
int forwpage(int f, int n);
int gotobop(int f, int n);
int gotoeop(int f, int n);
int setmark(int f, int n);
int remmark(int f, int n);
int swapmark(int f, int n);
int gotomark(int f, int n);

// The count for the other direction: -n, the most negative count giving the largest.
int opposite(int n);
// Puts the point of the current window at (lp, offset), for the window to follow.
void point_to(Line* lp, int offset);

int char_width(int c, int col);  // display column after c drawn at col (the width rule)
int getccol(int bflg);
int getgoal(Line* lp);
int findcol(Line* lp, int pos);
int setccol(int pos);
int getlinenum(Buffer* bp, Line* sline);
int inword();
int inword_at(const Line* lp, int offset);  // the character at offset (whole under UTF-8)
int isinword(int c);  // c a byte, or under UTF-8 the code point of a valid sequence
