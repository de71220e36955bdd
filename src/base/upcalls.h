// Calls from a lower room up into a higher one that the lower room may not include: the
// core fills the table at start-up. Until then each entry is a stand-in of this room.
#pragma once

struct Upcalls {
  void (*mlwrite)(const char* fmt, ...);  // the message line; the stand-in only keeps the text
  int (*tgetc)();                         // the next key; the stand-in gives the abort key
  void (*untgetc)(int c);                 // that key handed back; the stand-in drops it
};

extern Upcalls upcalls;
