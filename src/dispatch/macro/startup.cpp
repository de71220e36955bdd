// Startup files and the variables the editor's command line sets.
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/bounded.h"
#include "dispatch/bindcmds.h"
#include "dispatch/macro/eval.h"
#include "dispatch/macro/procedure.h"
#include "display/message.h"
#include "files/fileio.h"
#include "text/line.h"

namespace {

// $XDG_CONFIG_HOME/quill/quillrc, where today's programs keep their settings; the
// variable is used only when it holds an absolute path, as the XDG rules say.
std::string xdg_startup_file() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') return std::string(config) + "/quill/quillrc";
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') return {};
  return std::string(home) + "/.config/quill/quillrc";
}

}  // namespace

int startup(const char* sfname) {
  char name[NFILEN];
  if (sfname == nullptr || sfname[0] == '\0') {
    std::string xdg = xdg_startup_file();
    if (!xdg.empty() && xdg.size() < NFILEN && fexist(xdg.c_str()) == TRUE) return dofile(xdg.c_str());
    copy_field(name, pathname[0]);
  } else if (std::strchr(sfname, '.') != nullptr) {
    copy_field(name, sfname);
  } else if (!with_cmd_suffix(name, sfname)) {
    return TRUE;  // too long to name any file
  }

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
