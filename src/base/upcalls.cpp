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

Upcalls upcalls = {keep_message, abort_key,       drop_key,   refuse_buffer, refuse_buffer, abort_key,
                   refuse_argument, no_command, no_name, unbound,       no_hook,       keep_buffer,
                   keep_buffer};
