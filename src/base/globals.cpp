/*
 * Defines the editor's global state and restores it by expanding the same two lists, once as
 * definitions and once as assignments, so a new list entry is reset without further code. kbdm is
 * outside the lists and is handled by hand.
 */
#include "base/globals.h"

#include <cstring>

#define QUILL_DEFINE_SCALAR(type, name, init) type name = init;
#define QUILL_DEFINE_TEXT(name, size, init) char name[size] = init;
QUILL_SCALAR_GLOBALS(QUILL_DEFINE_SCALAR)
QUILL_TEXT_GLOBALS(QUILL_DEFINE_TEXT)
#undef QUILL_DEFINE_SCALAR
#undef QUILL_DEFINE_TEXT

int kbdm[MACRO_KEYS];

void reset_globals() {
#define QUILL_RESET_SCALAR(type, name, init) name = init;
// The whole field is zeroed first, so no tail of a longer old text remains. sizeof init counts the
// literal's NUL: " \t" copies 3 bytes.
#define QUILL_RESET_TEXT(name, size, init)   \
  std::memset(name, 0, sizeof name);         \
  std::memcpy(name, init, sizeof init);
  QUILL_SCALAR_GLOBALS(QUILL_RESET_SCALAR)
  QUILL_TEXT_GLOBALS(QUILL_RESET_TEXT)
#undef QUILL_RESET_SCALAR
#undef QUILL_RESET_TEXT
  std::memset(kbdm, 0, sizeof kbdm);
  // The scalar list has just set both pointers to null; they must point at the start of kbdm, and
  // being equal they mark an empty macro.
  kbdptr = kbdend = kbdm;
}

// This only records the request and returns to its caller, so code after the call still runs. The
// exit is noted both in eexitflag and as a bit in gflags, which leaves the other gflags bits
// alone.
int progexit(int status) {
  eexitflag = TRUE;
  gflags |= GF_EXIT;
  eexitval = status;
  return TRUE;
}
