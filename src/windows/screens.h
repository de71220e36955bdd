// Screens: named, independent arrangements of windows, one of them in front.
#pragma once
#include "text/window.h"

Screen* lookup_screen(const char* name);       // exact name, in list order
int select_screen(Screen* sp, int announce);   // brings sp to the front
void unlist_screen(Screen* sp);
int screenlist();                              // fills "[Screens]"

// A new screen at the end of the list on the current buffer, which first takes the
// current window's point so that the new window starts there.
Screen* new_screen_here(const char* name);

int find_screen(int f, int n);     // find-screen
int cycle_screens(int f, int n);   // cycle-screens
int delete_screen(int f, int n);   // delete-screen
int rename_screen(int f, int n);   // rename-screen
int list_screens(int f, int n);    // list-screens
