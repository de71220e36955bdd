// Calls from a lower room up into a higher one that the lower room may not include: the
// core fills the table at start-up. Until then each entry is a stand-in of this room.
#pragma once
#include "base/status.h"

struct Buffer;

// The hooks a command runs; the key table's room binds each to a command or procedure.
enum Hook { HOOK_READ, HOOK_WRAP, HOOK_WRITE, HOOK_EXIT_BUFFER, HOOK_BUFFER };

struct Upcalls {
  void (*mlwrite)(const char* fmt, ...);  // the message line; the stand-in only keeps the text
  int (*tgetc)();                         // the next key; the stand-in gives the abort key
  void (*untgetc)(int c);                 // that key handed back; the stand-in drops it

  // Asked of the commands by the prompts and the completion lists (the stand-ins fail).
  int (*bclear)(Buffer* bp);  // empties the list buffer
  int (*wpopup)(Buffer* bp);  // shows it in a window

  // Asked of the dispatch. The stand-ins know no command, binding or procedure.
  int (*getcmd)();                           // a command key, its prefix folded in
  int (*cmdline_arg)(char* buf, int size);   // a prompt's answer while a command line runs
  CommandFunction (*fncmatch)(const char* name);
  const char* (*namval)(int index);          // command names in order; "" past the last
  CommandFunction (*bound_command)(int c);   // null when c runs no command
  void (*run_hook)(Hook hook);               // the hook bound, run as execkey runs it
  void (*unbind_buf)(Buffer* bp);            // a buffer going away loses its bindings
  void (*release_procedure)(Buffer* bp);     // and its parameters
};

extern Upcalls upcalls;
