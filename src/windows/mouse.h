// Mouse commands. A mouse key arrives with the pointer's terminal position in xpos and
// ypos; each command first turns it into a position on the front screen.
#pragma once
#include "text/window.h"

// Support routines, in screen coordinates of the front screen.
Window* mousewindow(int row);                        // null above and below every window
Line* mouseline(const Window* wp, int row);          // null for the mode line or past the end
int mouseoffset(const Window* wp, const Line* lp, int col);
bool ismodeline(const Window* wp, int row);
void mouse_screen();  // brings forward the screen under the pointer

int movemd(int f, int n);   // mouse-move-down
int movemu(int f, int n);   // mouse-move-up
int mregdown(int f, int n); // mouse-region-down
int mregup(int f, int n);   // mouse-region-up
int mmove(int f, int n);    // mouse-move
int resizm(int f, int n);   // mouse-resize-screen
int mscrollup(int f, int n);    // mouse-scroll-up: the window under the pointer, 3 lines back
int mscrolldown(int f, int n);  // mouse-scroll-down: 3 lines forward
