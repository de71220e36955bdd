// Small commands of the editor: exit, the prefixes and nop.
#include "commands/corecmds.h"

#include "base/globals.h"
#include "display/message.h"
#include "files/filecmds.h"
#include "input/prompt.h"
#include "platform/terminal.h"
#include "text/buffer.h"

int quit(int f, int n) {
  if (!f && anycb()) {
    int status = mlyesno("Modified buffers exist. Leave anyway");
    if (status != TRUE) {
      mlerase();
      return status;
    }
  }
  progexit(f ? n : 0);
  mlerase();
  return TRUE;
}

// Saves every changed visible buffer, then leaves as exit-quill does.
int quickexit(int f, int n) {
  Buffer* oldcb = curbp;
  for (Buffer* bp = bheadp; bp != nullptr; bp = bp->next) {
    if (!(bp->flags & BUF_CHANGED) || (bp->flags & BUF_INVISIBLE)) continue;
    curbp = bp;
    // The message stays on its line: a line feed written there would scroll the terminal.
    mlwrite("[Saving %s]", bp->file_name);
    int status = filesave(f, n);
    if (status != TRUE) {
      curbp = oldcb;
      return status;
    }
  }
  curbp = oldcb;
  quit(f, n);
  return TRUE;
}

int meta(int f, int n) {
  prefix |= KEY_META;
  predef = f;
  prenum = n;
  return TRUE;
}

int cex(int f, int n) {
  prefix |= KEY_CTLX;
  predef = f;
  prenum = n;
  return TRUE;
}

// The command loop recognises the key itself; run through its binding it does nothing.
int unarg(int f, int n) { return TRUE; }

int nullproc(int f, int n) { return TRUE; }
