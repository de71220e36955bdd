// Command lines: reading tokens, evaluating arguments, and running one line.
#include "dispatch/macro/cmdline.h"

#include <string>

#include "base/bounded.h"
#include "base/globals.h"
#include "display/message.h"
#include "dispatch/bindcmds.h"
#include "dispatch/bindings.h"
#include "base/keycode.h"
#include "input/prompt.h"
#include "base/convert.h"
#include "dispatch/macro/eval.h"
#include "dispatch/macro/procedure.h"

namespace {

// The character a "~" escape stands for.
int unescape(int c) {
  switch (c) {
    case 'b': return 0x08;
    case 'e': return 0x1B;
    case 'f': return 0x0C;
    case 'l': return 0x0A;
    case 'n':
    case 'r': return 0x0D;
    case 't': return 0x09;
    default: return c;
  }
}

// A value that names a command: none of the characters that start another kind of
// token. A negative number that an expression produced is an argument all the same,
// while one written out ("-3") is a word.
bool is_command_name(const char* raw, const char* value) {
  int c = static_cast<unsigned char>(value[0]);
  if (c == '\0' || (c >= '0' && c <= '9')) return false;
  for (const char* cp = "!\"#$%&*@"; *cp != '\0'; ++cp)
    if (c == *cp) return false;
  bool negative = c == '-' && value[1] >= '0' && value[1] <= '9';
  return !negative || gettyp(raw) == TOKEN_WORD;
}

}  // namespace

const char* token(const char* src, char* tok, int size) {
  if (src == nullptr) src = "";
  int len = 0;
  bool quoted = false;
  while (*src == ' ' || *src == '\t') ++src;
  while (*src != '\0') {
    int c = static_cast<unsigned char>(*src++);
    if (c == '~') {
      if (*src == '\0') break;  // a tilde at the very end is dropped
      c = unescape(static_cast<unsigned char>(*src++));
    } else if (quoted) {
      if (c == '"') break;  // the closing quote is not copied
    } else if (c == ' ' || c == '\t') {
      break;
    } else if (c == '"') {
      quoted = true;  // the opening quote stays: it marks a string literal
    }
    if (len < size - 1) tok[len++] = static_cast<char>(c);
  }
  if (size > 0) tok[len] = '\0';
  return src;
}

int cmdline_arg(char* buf, int size) {
  // A literal may be as long as the answer (a long search pattern); the usual short one
  // stays on the stack, as every argument of every command line comes through here.
  char small[NTOKEN];
  std::string large;
  char* tok = small;
  int room = NTOKEN;
  if (size > NTOKEN) {
    large.resize(static_cast<std::size_t>(size));
    tok = large.data();
    room = size;
  }
  execstr = token(execstr, tok, room);
  const char* value = getval(tok);
  if (value == nullptr) return FALSE;
  if (size > 0) bytecopy(buf, value, size - 1);
  return TRUE;
}

int macarg(char* tok) {
  int saveflag = clexec;
  clexec = TRUE;
  int status = nextarg("", tok, NTOKEN, ctoec('\r'));
  clexec = saveflag;
  return status;
}

namespace {

// A command line's view of the interpreter state: the line is the source of every
// answer while it runs; both are put back on every way out.
struct LineScope {
  const char* oldestr = execstr;
  int oldcle = clexec;
  explicit LineScope(const char* cline) {
    execstr = cline;
    clexec = TRUE;
  }
  ~LineScope() {
    execstr = oldestr;
    clexec = oldcle;
  }
};

}  // namespace

int docmd(const char* cline) {
  if (execlevel) return TRUE;

  // Consecutive command lines combine as consecutive keystrokes do.
  lastflag = thisflag;
  thisflag = 0;

  LineScope scope(cline);
  char raw[NTOKEN];
  execstr = token(execstr, raw, NTOKEN);
  const char* value = getval(raw);
  if (value == nullptr) return FALSE;
  char tkn[NTOKEN];
  copy_field(tkn, value);

  int f = FALSE;
  int n = 1;
  if (!is_command_name(raw, tkn)) {
    // A leading value is the numeric argument; the command name follows it.
    f = TRUE;
    n = asc_int(fixnull(getval(tkn)));
    int status = macarg(tkn);
    if (status != TRUE) return status;
  }

  // The name is looked up once: every line of every procedure comes through here.
  if (CommandFunction fn = fncmatch(tkn)) {
    cmdstatus = fn(f, n);
    return cmdstatus;
  }
  Buffer* procedure = find_procedure(tkn);
  if (procedure == nullptr) {
    mlwrite("[No such function]");
    return FALSE;
  }
  cmdstatus = dobuf_times(procedure, n);
  return cmdstatus;
}

int execcmd(int f, int n) {
  char cline[NSTRING];
  int status = mlreply(": ", cline, NSTRING);
  if (status != TRUE) return status;
  execlevel = 0;
  return docmd(cline);
}
