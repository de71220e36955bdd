// The buffer list: creating, finding, clearing, deleting and switching buffers.
#pragma once
#include "text/line.h"

Buffer* bfind(const char* name, int cflag, int bflag);
int bclear(Buffer* bp);
int zotbuf(Buffer* bp);
int swbuffer(Buffer* bp);
int anycb();
Buffer* getoldb();  // least recently used buffer (smallest positive last_access)
