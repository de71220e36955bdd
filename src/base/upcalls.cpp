#include "base/upcalls.h"

#include "base/bounded.h"
#include "base/globals.h"

namespace {

// Before start-up there is no message line to draw: the text is kept as the last message.
void keep_message(const char* fmt, ...) { copy_field(lastmesg, fmt); }

// Nor is there a keyboard: whatever waits for a key is told to stop.
int abort_key() { return abortc; }
void drop_key(int) {}

}  // namespace

Upcalls upcalls = {keep_message, abort_key, drop_key};
