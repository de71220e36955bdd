// The current time as text.
#pragma once

// The local time as ctime writes it ("Wed Jun 30 21:49:08 1993") without its line end;
// empty when the system has no time. Overwritten by the next call.
const char* timeset();
