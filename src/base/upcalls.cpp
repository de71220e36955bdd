#include "base/upcalls.h"

#include "base/bounded.h"
#include "base/globals.h"

namespace {

// Before start-up there is no message line to draw: the text is kept as the last message.
void keep_message(const char* fmt, ...) { copy_field(lastmesg, fmt); }

// Nor is there a keyboard: whatever waits for a key is told to stop.
int abort_key() { return abortc; }
void drop_key(int) {}

// Nor a window or a command to run.
int refuse_buffer(Buffer*) { return FALSE; }
int refuse_argument(char*, int) { return FALSE; }
CommandFunction no_command(const char*) { return nullptr; }
const char* no_name(int) { return ""; }
CommandFunction unbound(int) { return nullptr; }
void no_hook(Hook) {}
void keep_buffer(Buffer*) {}

}  // namespace

Upcalls upcalls = {.mlwrite = keep_message,
                   .tgetc = abort_key,
                   .untgetc = drop_key,
                   .bclear = refuse_buffer,
                   .wpopup = refuse_buffer,
                   .getcmd = abort_key,
                   .cmdline_arg = refuse_argument,
                   .fncmatch = no_command,
                   .namval = no_name,
                   .bound_command = unbound,
                   .run_hook = no_hook,
                   .unbind_buf = keep_buffer,
                   .release_procedure = keep_buffer};
