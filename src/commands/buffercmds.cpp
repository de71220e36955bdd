#include "commands/buffercmds.h"

#include <cstring>

#include "base/bounded.h"
#include "base/globals.h"
#include "display/display.h"
#include "display/message.h"
#include "keys/complete.h"
#include "keys/prompt.h"
#include "text/buffer.h"
#include "windows/wincmds.h"

namespace {

const char mainbuf[] = "main";

// Asks for a buffer, offering the next one in the list; a new name makes a new buffer.
// With an argument the buffer is made invisible.
Buffer* ask_buffer(const char* prompt, int f) {
  Buffer* dflt = getdefb();
  Buffer* bp = getcbuf(prompt, dflt != nullptr ? dflt->name : mainbuf, TRUE);
  if (bp != nullptr && f) bp->flags |= BUF_INVISIBLE;
  return bp;
}

}  // namespace

int usebuffer(int f, int n) {
  Buffer* bp = ask_buffer("Use buffer", f);
  if (bp == nullptr) return ABORT;
  return swbuffer(bp);
}

int nextbuffer(int f, int n) {
  if (!f) n = 1;
  if (n <= 0) return FALSE;
  while (n-- > 0) {
    Buffer* bp = getdefb();
    if (bp == nullptr) return FALSE;
    int status = swbuffer(bp);
    if (status != TRUE) return status;
  }
  return TRUE;
}

int killbuffer(int f, int n) {
  Buffer* bp = ask_buffer("Kill buffer", FALSE);
  if (bp == nullptr) return ABORT;
  return zotbuf(bp);
}

int popbuffer(int f, int n) {
  Buffer* bp = ask_buffer("Pop buffer", f);
  if (bp == nullptr) return ABORT;
  return pop(bp);
}

int namebuffer(int f, int n) {
  char bufn[NBUFN];
  int status;
  for (;;) {
    status = mlreply("Change buffer name to: ", bufn, NBUFN);
    if (status != TRUE) return FALSE;
    Buffer* other = bfind(bufn, FALSE, 0);
    if (other == nullptr || other == curbp) break;
  }
  copy_field(curbp->name, bufn);
  upmode();
  mlerase();
  return TRUE;
}

int listbuffers(int f, int n) {
  int status = makelist(f);
  if (status != TRUE) return status;
  return wpopup(blistp);
}

int unmark(int f, int n) {
  curbp->flags &= ~BUF_CHANGED;
  upmode();
  return TRUE;
}
