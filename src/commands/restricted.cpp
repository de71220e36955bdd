/*
 * Beeps, shows the refusal and yields FALSE, which shell commands return as their status.
 */
#include "commands/restricted.h"

#include "base/status.h"
#include "display/message.h"
#include "platform/terminal.h"

int resterr() {
  term.op_beep();
  mlwrite("[That command is RESTRICTED]");
  return FALSE;
}
