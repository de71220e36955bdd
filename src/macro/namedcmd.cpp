// execute-named-command: a command name read with completion, run with the numeric
// argument the command itself received.
#include "macro/namedcmd.h"

#include "core/status.h"
#include "keys/complete.h"

int namedcmd(int f, int n) {
  // From a command line the name is the next token; that side arrives with the macro
  // language.
  CommandFunction kfunc;
  int status = getcommand(": ", &kfunc);
  if (status != TRUE) return status;
  return kfunc(f, n);
}
