// The binding commands, the binding listing, help, and the search-path lookup.
#include "dispatch/bindcmds.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "commands/buffercmds.h"
#include "commands/textentry.h"
#include "base/bounded.h"
#include "input/keyread.h"
#include "input/kbdmacro.h"
#include "commands/corecmds.h"
#include "dispatch/bindings.h"
#include "base/globals.h"
#include "display/message.h"
#include "files/filecmds.h"
#include "files/fileio.h"
#include "input/complete.h"
#include "base/keycode.h"
#include "input/prompt.h"
#include "dispatch/macro/cmdline.h"
#include "platform/selfpath.h"
#include "platform/terminal.h"
#include "text/buffer.h"
#include "windows/wincmds.h"

const char* const pathname[NPNAMES] = {".quillrc", "quill.hlp", "/usr/local/", "/usr/lib/", ""};

namespace {

constexpr int LIST_COLUMN = 25;  // where the key texts of the binding list start
constexpr int NPROCNAME = 127;   // a procedure name typed at macro-to-key: 126 characters
constexpr int NAPROPOS = NSTRING;  // the apropos string: 127 characters
constexpr const char* LIST_BUFFER = "Binding list";

// flook's candidates are built here; it is also the path returned for most of them.
char fspec[NFILEN];

constexpr KeyBinding no_binding{0, BIND_NONE, {nullptr}};

int terminator_slot() {
  int i = 0;
  while (i < MAX_BINDINGS && keytab[i].kind != BIND_NONE) ++i;
  return i;
}

// Joins the parts into fspec and tests that the file opens; a path that does not fit is
// no candidate.
bool readable(std::string_view dir, std::string_view sep, const char* name) {
  std::size_t len = std::strlen(name);
  if (dir.size() + sep.size() + len >= sizeof fspec) return false;
  char* out = fspec;
  out = std::copy(dir.begin(), dir.end(), out);
  out = std::copy(sep.begin(), sep.end(), out);
  std::memcpy(out, name, len + 1);
  return fexist(fspec) == TRUE;
}

// The commands known by their key: each has exactly one.
int* special_key_of(CommandFunction fn) {
  if (fn == unarg) return &reptc;
  if (fn == ctrlg) return &abortc;
  if (fn == quote) return &quotec;
  return nullptr;
}

void drop_command_bindings(CommandFunction fn) {
  int i = 0;
  while (i < MAX_BINDINGS && keytab[i].kind != BIND_NONE) {
    if (keytab[i].kind == BIND_COMMAND && keytab[i].target.command == fn)
      unbindchar(keytab[i].code);  // the last binding moved into slot i: look again
    else
      ++i;
  }
}

// The lines of one name: the name and its first key, then 25 spaces and each further
// key; the name alone when nothing is bound to it.
template <typename Match>
int list_name(Buffer* listbp, const char* name, Match&& match) {
  char line[NBUFN + LIST_COLUMN + NKEYTEXT];
  int len = static_cast<int>(std::strlen(bytecopy(line, name, NBUFN - 1)));
  bool bound = false;
  for (int i = 0; i < MAX_BINDINGS && keytab[i].kind != BIND_NONE; ++i) {
    if (!match(keytab[i])) continue;
    // At least one blank, so that a long name does not run into its key.
    do line[len++] = ' ';
    while (len < LIST_COLUMN);
    cmdstr(keytab[i].code, line + len);
    if (addline(listbp, line) != TRUE) return FALSE;
    len = 0;
    bound = true;
  }
  if (!bound) return addline(listbp, line);
  return TRUE;
}

}  // namespace

int getckey(int mflag) {
  if (clexec) {
    char tok[NTOKEN];
    if (macarg(tok) != TRUE) tok[0] = '\0';
    return stock(tok);
  }
  return mflag ? get_key() : getcmd();
}

Buffer* find_procedure(const char* name) {
  std::size_t len = std::strlen(name);
  // "[" name "]" must fit a buffer name, or a cut name could find another buffer.
  if (len + 2 >= NBUFN) return nullptr;
  char bufname[NBUFN];
  bufname[0] = '[';
  std::memcpy(bufname + 1, name, len);
  bufname[len + 1] = ']';
  bufname[len + 2] = '\0';
  return bfind(bufname, FALSE, 0);
}

int addbinding(const KeyBinding& kb) {
  if (KeyBinding* kp = getbind(kb.code)) {
    kp->kind = kb.kind;
    kp->target = kb.target;
    return TRUE;
  }
  int slot = terminator_slot();
  if (slot >= MAX_BINDINGS) {
    mlwrite("Binding table FULL!");
    return FALSE;
  }
  keytab[slot] = kb;
  keytab[slot + 1] = no_binding;
  return TRUE;
}

const char* transbind(char* skey) {
  const char* name = getfname(getbind(stock(skey)));
  return name != nullptr ? name : "ERROR";
}

int strinc(const char* source, const char* sub) {
  if (source[0] == '\0') return FALSE;
  return std::strstr(source, sub) != nullptr ? TRUE : FALSE;
}

const char* flook(const char* fname, int hflag) {
  if (fname == nullptr || fname[0] == '\0') return nullptr;
  // A name with a directory in it is tried only as written.
  if (std::strpbrk(fname, "/:\\") != nullptr) return fexist(fname) == TRUE ? fname : nullptr;

  if (hflag) {
    if (const char* home = std::getenv("HOME"); home != nullptr && readable(home, "/", fname)) return fspec;
  }
  if (fexist(fname) == TRUE) return fname;
  if (const char* path = std::getenv("PATH")) {
    std::string_view rest(path);
    for (;;) {
      std::size_t colon = rest.find(':');
      std::string_view dir = rest.substr(0, colon);
      bool bare = dir.empty() || dir.back() == '/';
      if (readable(dir, bare ? "" : "/", fname)) return fspec;
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  for (int i = 2; i < NPNAMES; ++i)
    if (readable(pathname[i], "", fname)) return fspec;
  return nullptr;
}

const char* find_help_file(const std::string& exe_dir) {
  const char* name = pathname[1];
  if (!exe_dir.empty()) {
    if (readable(exe_dir, "/", name)) return fspec;
    std::string prefix_dir = exe_dir.substr(0, exe_dir.rfind('/'));  // "/usr/bin" -> "/usr"
    if (readable(prefix_dir, "/share/quill/", name)) return fspec;
  }
  return flook(name, FALSE);
}

int buildlist(int type, const char* mstring) {
  Buffer* listbp = bfind(LIST_BUFFER, TRUE, BUF_INVISIBLE);
  if (listbp == nullptr || bclear(listbp) != TRUE) {
    mlwrite("Can not display binding list");
    return FALSE;
  }
  mlwrite("[Building binding list]");

  for (int i = 0; i < numfunc; ++i) {
    if (!type && !strinc(names[i].name, mstring)) continue;
    CommandFunction fn = names[i].function;
    auto match = [fn](const KeyBinding& kb) { return kb.kind == BIND_COMMAND && kb.target.command == fn; };
    if (list_name(listbp, names[i].name, match) != TRUE) return FALSE;
  }

  bool first_procedure = true;
  for (Buffer* bp = bheadp; bp != nullptr; bp = bp->next) {
    if (bp->name[0] != '[') continue;
    if (!type && !strinc(bp->name, mstring)) continue;
    if (first_procedure && addline(listbp, "") != TRUE) return FALSE;
    first_procedure = false;
    auto match = [bp](const KeyBinding& kb) { return kb.kind == BIND_PROCEDURE && kb.target.procedure == bp; };
    if (list_name(listbp, bp->name, match) != TRUE) return FALSE;
  }

  wpopup(listbp);
  mlerase();
  return TRUE;
}

int help(int f, int n) {
  char fname[NFILEN];
  Buffer* bp = bfind(pathname[1], FALSE, 0);
  if (bp == nullptr) {
    const char* found = find_help_file(executable_directory());
    if (found == nullptr) {
      mlwrite("[Help file is not online]");
      return FALSE;
    }
    copy_field(fname, found);  // a hook run below may look up another file
  }
  if (splitwind(FALSE, 1) != TRUE) return FALSE;

  if (bp != nullptr) {
    swbuffer(bp);
  } else {
    if (getfile(fname, FALSE) != TRUE) return FALSE;
    bp = curbp;
  }
  bp->modes |= MODE_VIEW;
  bp->flags |= BUF_INVISIBLE;
  upmode();
  return TRUE;
}

int deskey(int f, int n) {
  mlwrite(": describe-key ");
  int c = getckey(FALSE);
  char keytext[NKEYTEXT];
  ostring(cmdstr(c, keytext));
  ostring(" ");
  const char* name = getfname(getbind(c));
  ostring(name != nullptr ? name : "Not Bound");
  return TRUE;
}

int bindtokey(int f, int n) {
  CommandFunction kfunc;
  int status = getcommand(": bind-to-key ", &kfunc);
  if (status != TRUE) return status;
  if (!clexec) {
    ostring(" ");
    term.op_flush();
  }
  // The prefixes and the argument and abort keys are single keystrokes, read raw.
  int c = getckey(kfunc == meta || kfunc == cex || kfunc == unarg || kfunc == ctrlg);
  char keytext[NKEYTEXT];
  if (!clexec) ostring(cmdstr(c, keytext));

  if (int* special = special_key_of(kfunc)) {
    drop_command_bindings(kfunc);
    *special = c;
  }
  if (addbinding(KeyBinding{c, BIND_COMMAND, {kfunc}}) != TRUE) return FALSE;
  // Other keys bound to meta-prefix stay bound; the new one becomes the terminator.
  if (kfunc == meta) sterm = isterm = c;
  return TRUE;
}

int macrotokey(int f, int n) {
  char name[NPROCNAME];
  int status = mlreply(": macro-to-key ", name, NPROCNAME);
  if (status != TRUE) return status;
  Buffer* bp = find_procedure(name);
  if (bp == nullptr) {
    mlwrite("Macro not defined");
    return FALSE;
  }
  mlwrite(": macro-to-key %s ", name);
  int c = getckey(FALSE);
  char keytext[NKEYTEXT];
  ostring(cmdstr(c, keytext));
  KeyBinding kb{c, BIND_PROCEDURE, {nullptr}};
  kb.target.procedure = bp;
  return addbinding(kb);
}

int unbindkey(int f, int n) {
  mlwrite(": unbind-key ");
  int c = getckey(FALSE);
  char keytext[NKEYTEXT];
  ostring(cmdstr(c, keytext));
  if (unbindchar(c) != TRUE) {
    mlwrite("[Key not bound]");
    return FALSE;
  }
  return TRUE;
}

int desbind(int f, int n) { return buildlist(TRUE, ""); }

int apro(int f, int n) {
  char mstring[NAPROPOS];
  int status = mlreply("Apropos string: ", mstring, NAPROPOS);
  if (status != TRUE) return status;
  return buildlist(FALSE, mstring);
}
