// execute-named-command: a command name read with completion, run with the numeric
// argument the command itself received.
#include "dispatch/macro/namedcmd.h"

#include <cstring>

#include "base/globals.h"
#include "base/status.h"
#include "dispatch/bindings.h"
#include "dispatch/macro/cmdline.h"
#include "display/message.h"
#include "input/complete.h"

int namedcmd(int f, int n) {
  if (clexec) {
    // The name comes from the line; the named command asks its own questions.
    char name[NTOKEN];
    if (macarg(name) != TRUE || std::strcmp(name, "ERROR") == 0) return FALSE;
    CommandFunction fn = fncmatch(name);
    if (fn == nullptr) {
      mlwrite("[No such function]");
      return FALSE;
    }
    clexec = FALSE;
    int status = fn(f, n);
    clexec = TRUE;
    return status;
  }
  CommandFunction kfunc;
  int status = getcommand(": ", &kfunc);
  if (status != TRUE) return status;
  return kfunc(f, n);
}
