// Window commands: arranging, moving and scrolling the windows of the front screen, the
// screen size and origin commands, and showing list buffers.
#pragma once
#include "text/line.h"

int reposition(int f, int n);   // redraw-display
int refresh(int f, int n);      // clear-and-redraw
int nextwind(int f, int n);     // next-window
int prevwind(int f, int n);     // previous-window
int mvdnwind(int f, int n);     // move-window-down
int mvupwind(int f, int n);     // move-window-up
int onlywind(int f, int n);     // delete-other-windows
int delwind(int f, int n);      // delete-window
int splitwind(int f, int n);    // split-current-window
int enlargewind(int f, int n);  // grow-window
int shrinkwind(int f, int n);   // shrink-window
int resize(int f, int n);       // resize-window
int nextup(int f, int n);       // scroll-next-up
int nextdown(int f, int n);     // scroll-next-down
int savewnd(int f, int n);      // save-window
int restwnd(int f, int n);      // restore-window
int newsize(int f, int n);      // change-screen-size
int newwidth(int f, int n);     // change-screen-width
int new_col_org(int f, int n);  // change-screen-column
int new_row_org(int f, int n);  // change-screen-row

// Fits the windows of every screen to a terminal of rows lines and cols columns, as
// change-screen-size and change-screen-width fit the front screen's, and gives every
// screen that whole size.
void fit_screens(int rows, int cols);

// Shows a list buffer, with the pop-up display or in a window of its own (VIEW mode).
int wpopup(Buffer* bp);

int getwpos();   // row of the point in the current window, from 1
int getcwnum();  // position of the current window in the list, from 1
int gettwnum();  // number of windows on the front screen
