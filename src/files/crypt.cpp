#include "files/crypt.h"

#include "base/globals.h"
#include "display/message.h"

int resetkey() {
  cryptflag = FALSE;
  if (!(curbp->modes & MODE_CRYPT)) return TRUE;
  // Without the cipher, a CRYPT-mode buffer would be written in clear text: refuse.
  mlwrite("[Encryption is not available]");
  return FALSE;
}
