// The buffer list: creating, finding, clearing, deleting and switching buffers.
#pragma once
#include "text/window.h"

Buffer* bfind(const char* name, int cflag, int bflag);
// Empties bp; FALSE, touching nothing, while bp is a visible buffer with changes (the
// command that clears it asks first: bclear).
int bempty(Buffer* bp);
int anycb();
Buffer* getoldb();  // least recently used buffer (smallest positive last_access)
Buffer* getdefb();  // the next visible buffer after the current one, or null
int makelist(int iflag);  // fills "[Buffers]", invisible buffers too when iflag is set
// Readies one of the internal list buffers (blistp, ulistp) for a new listing: made again
// when it was deleted, then emptied, unchanged and without a file name. TRUE, or FALSE
// when it cannot be made.
int fresh_list(Buffer** list, const char* name);
// Writes num right-aligned in a field of width characters and a NUL (dest: width + 1).
char* flong_asc(char* dest, int width, long num);
