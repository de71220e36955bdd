// Startup files and the variables the editor's command line sets.
#include <cstring>

#include "base/bounded.h"
#include "display/message.h"
#include "keys/bindcmds.h"
#include "macro/eval.h"
#include "macro/procedure.h"
#include "text/line.h"

int startup(const char* sfname) {
  char name[NFILEN];
  if (sfname == nullptr || sfname[0] == '\0')
    copy_field(name, pathname[0]);
  else if (std::strchr(sfname, '.') != nullptr)
    copy_field(name, sfname);
  else if (!with_cmd_suffix(name, sfname))
    return TRUE;  // too long to name any file

  const char* fspec = flook(name, TRUE);
  if (fspec == nullptr) return TRUE;
  char path[NFILEN];
  copy_field(path, fspec);  // flook's buffer serves the next lookup too
  return dofile(path);
}

int startup_variable(const char* name, const char* value) {
  char vname[NVSIZE + 1];
  copy_field(vname, name);
  VariableRef ref;
  if (findvar(vname, &ref, NVSIZE + 1, SCOPE_GLOBAL) != TRUE) {
    mlwrite("%%No such variable as '%s'", vname);
    return FALSE;
  }
  svar(&ref, value);
  return TRUE;
}
