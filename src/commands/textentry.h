// Text entry and layout: line breaks, indentation, tabs, literal characters, deleting
// characters and blank lines, and the tab and trim region commands.
#pragma once

int newline(int f, int n);   // newline
int indent(int f, int n);    // newline-and-indent
int openline(int f, int n);  // open-line
int insspace(int f, int n);  // insert-space
int quote(int f, int n);     // quote-character
int tab(int f, int n);       // handle-tab
int twiddle(int f, int n);   // transpose-characters
int forwdel(int f, int n);   // delete-next-character
int backdel(int f, int n);   // delete-previous-character
int killtext(int f, int n);  // kill-to-end-of-line
int deblank(int f, int n);   // delete-blank-lines
int detab(int f, int n);     // detab-region
int entab(int f, int n);     // entab-region
int trim(int f, int n);      // trim-region
int istring(int f, int n);   // insert-string
int ovstring(int f, int n);  // overwrite-string

int putctext(const char* s);  // replaces the text of the point line
