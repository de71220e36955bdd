// The procedure interpreter: runs a buffer's lines as command lines with the directives,
// stores procedures, runs command files, and reports where a macro failed.
#include "dispatch/macro/procedure.h"

#include <cstring>

#include "base/bounded.h"
#include "commands/buffercmds.h"
#include "input/keyread.h"
#include "commands/corecmds.h"
#include "base/globals.h"
#include "display/display.h"
#include "display/message.h"
#include "files/filecmds.h"
#include "dispatch/bindcmds.h"
#include "dispatch/bindings.h"
#include "input/complete.h"
#include "base/keycode.h"
#include "input/prompt.h"
#include "dispatch/macro/cmdline.h"
#include "base/convert.h"
#include "dispatch/macro/eval.h"
#include "dispatch/macro/namedcmd.h"
#include "platform/keyinput.h"
#include "platform/terminal.h"
#include "text/buffer.h"
#include "text/memory.h"

namespace {

enum Directive { DIF, DELSE, DENDIF, DGOTO, DRETURN, DENDM, DWHILE, DENDWHILE, DBREAK, DFORCE, NUMDIRS };

// Matched by prefix in this order: the first whose characters all match wins.
constexpr const char* dname[NUMDIRS] = {"if", "else", "endif", "goto", "return", "endm", "while", "endwhile", "break", "force"};
constexpr int dname_len[NUMDIRS] = {2, 4, 5, 4, 6, 4, 5, 7, 5, 5};

// Runs nest through command lines, hooks and key bindings; a procedure that calls itself
// without end must fail with a message before the stack runs out.
constexpr int MAX_NESTING = 100;
int nesting = 0;

// Lines executed, over all nested runs, between two looks at the keyboard for the abort
// key; once it is typed every run still active stops, !force or not.
constexpr int ABORT_CHECK_LINES = 1024;
int lines_since_check = 0;
bool aborting = false;

bool is_blank(int c) { return c == ' ' || c == '\t'; }

bool begins(const char* text, const char* word) { return std::strncmp(text, word, std::strlen(word)) == 0; }

int directive_of(const char* name) {
  for (int i = 0; i < NUMDIRS; ++i)
    if (std::strncmp(name, dname[i], static_cast<std::size_t>(dname_len[i])) == 0) return i;
  return -1;
}

// The text a run executes: a private copy of the buffer's lines, each NUL-terminated, so
// that commands changing or clearing the buffer while it runs cannot pull lines away
// from under the interpreter.
struct Script {
  Line* header = nullptr;

  Line* first() const { return header->next; }
  ~Script() {
    if (header == nullptr) return;
    for (Line* lp = header->next; lp != header;) {
      Line* next = lp->next;
      release(lp);
      lp = next;
    }
    release(header);
  }
};

Line* copy_line(const char* text, int len) {
  auto* lp = static_cast<Line*>(room(sizeof(Line) + static_cast<std::size_t>(len) + 1));
  if (lp == nullptr) return nullptr;
  lp->size = len + 1;
  lp->used = len;
  std::memcpy(lp->text(), text, static_cast<std::size_t>(len));
  lp->text()[len] = '\0';
  return lp;
}

// Copies bp's lines; the line number (from 1) of a line that could not be copied
// otherwise, 0 when all are there.
int copy_script(Buffer* bp, Script& script) {
  script.header = copy_line("", 0);
  if (script.header == nullptr) return 1;
  script.header->next = script.header->prev = script.header;
  int number = 1;
  for (Line* lp = bp->first(); lp != bp->header; lp = lp->next, ++number) {
    Line* copy = copy_line(lp->text(), lp->used);
    if (copy == nullptr) return number;
    copy->next = script.header;
    copy->prev = script.header->prev;
    script.header->prev->next = copy;
    script.header->prev = copy;
  }
  return 0;
}

int line_number_in(const Script& script, const Line* target) {
  int number = 1;
  for (Line* lp = script.first(); lp != script.header && lp != target; lp = lp->next) ++number;
  return number;
}

Line* nth_line(Buffer* bp, int number) {
  Line* lp = bp->first();
  while (--number > 0 && lp != bp->header) lp = lp->next;
  return lp;
}

// The text of a line from its first non-blank character.
const char* skip_blanks(const char* cp) {
  while (is_blank(static_cast<unsigned char>(*cp))) ++cp;
  return cp;
}

std::string error_report;

void report(const char* mesg, Buffer* bp, int number) {
  exec_error = TRUE;
  char text[NSTRING];
  int len = 0;
  auto put = [&](const char* s) {
    for (; *s != '\0' && len < NSTRING - 1; ++s) text[len++] = *s;
  };
  // Stored texts write "%%" for one "%"; the name and number are shown as they are.
  put("\n");
  for (const char* cp = mesg; *cp != '\0' && len < NSTRING - 1; ++cp) {
    if (cp[0] == '%' && cp[1] == '%') ++cp;
    text[len++] = *cp;
  }
  put(" in < ");
  put(bp->name);
  put("> at line ");
  put(int_asc(number));
  text[len] = '\0';
  error_report.assign(text + 1);  // without the newline
  mlforce(text);
}

// The loop records of a run, matched before it starts.
struct Loops {
  WhileBlock* finished = nullptr;
  ~Loops() { freewhile(finished); }

  WhileBlock* find(int kind, Line* begin, Line* end) const {
    for (WhileBlock* wp = finished; wp != nullptr; wp = wp->next)
      if (wp->kind == kind && (begin == nullptr || wp->begin == begin) && (end == nullptr || wp->end == end)) return wp;
    return nullptr;
  }
};

WhileBlock* new_block(Line* lp, int kind, WhileBlock* next) {
  auto* wp = static_cast<WhileBlock*>(room(sizeof(WhileBlock)));
  if (wp != nullptr) *wp = WhileBlock{lp, nullptr, kind, next};
  return wp;
}

// Matches every !while and !break with its !endwhile and counts the "local" lines.
// FALSE, with the error reported, when the loops do not balance.
int scan_loops(Buffer* bp, const Script& script, Loops& loops, int& nlocals) {
  WhileBlock* pending = nullptr;
  bool in_procedure = false;
  const char* error = nullptr;
  Line* at = nullptr;
  for (Line* lp = script.first(); lp != script.header && error == nullptr; lp = lp->next) {
    const char* eline = skip_blanks(lp->text());
    if (*eline == '\0') continue;
    if (in_procedure) {
      // Stored bodies are matched when they run.
      if (begins(eline, "!endm")) in_procedure = false;
      continue;
    }
    if (begins(eline, "store-procedure")) {
      in_procedure = true;
    } else if (begins(eline, "local")) {
      ++nlocals;
    } else if (begins(eline, "!wh")) {
      WhileBlock* wp = new_block(lp, BLOCK_WHILE, pending);
      if (wp == nullptr) error = "%%Out of memory during while scan";
      else pending = wp;
    } else if (begins(eline, "!br")) {
      WhileBlock* wp = pending != nullptr ? new_block(lp, BLOCK_BREAK, pending) : nullptr;
      if (pending == nullptr) error = "%%!BREAK outside of any !WHILE loop";
      else if (wp == nullptr) error = "%%Out of memory during while scan";
      else pending = wp;
    } else if (begins(eline, "!endw")) {
      if (pending == nullptr) error = "%%!ENDWHILE with no preceding !WHILE";
      // Every !break belongs to the innermost loop open at its place.
      for (bool done = false; pending != nullptr && !done;) {
        WhileBlock* wp = pending;
        pending = wp->next;
        wp->end = lp;
        wp->next = loops.finished;
        loops.finished = wp;
        done = wp->kind == BLOCK_WHILE;
      }
    }
    if (error != nullptr) at = lp;
  }
  if (error == nullptr && pending != nullptr) {
    error = "%%!WHILE with no matching !ENDWHILE";
    at = pending->begin;
  }
  freewhile(pending);
  if (error == nullptr) return TRUE;
  report(error, bp, line_number_in(script, at));
  return FALSE;
}

// Counts one step (a line, or the start of a run) and now and then looks for the abort
// key; true once it was typed.
bool abort_step() {
  if (!aborting && ++lines_since_check >= ABORT_CHECK_LINES) {
    lines_since_check = 0;
    aborting = abort_typed();
    return aborting;
  }
  return false;
}

// The point of every window of this screen that shows bp goes to line `number`.
void mark_failure(Buffer* bp, int number) {
  Line* lp = nth_line(bp, number);
  for (Window* wp = wheadp; wp != nullptr; wp = wp->next) {
    if (wp->buffer != bp) continue;
    wp->point_line = lp;
    wp->point_offset = 0;
    wp->update_flags |= WIN_HARD;
  }
  bp->dot_line = lp;
  bp->dot_offset = 0;
}

// The procedure's parameters become local variables of the new frame, answered from the
// calling line or at the "Argument: " prompt.
int take_parameters(Buffer* bp) {
  for (Param* pp = bp->param_names; pp != nullptr; pp = pp->next) {
    char value[NSTRING];
    int status = mlreply("Argument: ", value, NSTRING);
    if (status != TRUE) return status;
    VariableRef ref;
    if (findvar(pp->name, &ref, NPARAM, SCOPE_LOCAL) != TRUE) return FALSE;
    svar(&ref, value);
  }
  return TRUE;
}

// The running state of one execution of a buffer.
struct Run {
  Buffer* bp;
  Script script;
  Loops loops;
  Line* lp = nullptr;  // the line being executed
  bool single_step = false;  // the debugger's "s" was answered
};

// Executes one directive; TRUE to go on with the line after r.lp (which a jump moves),
// anything else ends the run: `done` set for an ending without failure.
int run_directive(Run& r, int dirnum, const char* eline, bool& done) {
  const char* rest = eline + 1;
  while (*rest != '\0' && !is_blank(static_cast<unsigned char>(*rest))) ++rest;
  char tkn[NTOKEN];
  execstr = rest;
  bool executing = execlevel == 0;

  switch (dirnum) {
    case DIF:
      if (!executing) {
        ++execlevel;
      } else if (macarg(tkn) != TRUE) {
        done = true;
        return TRUE;
      } else if (!stol(tkn)) {
        execlevel = 1;
      }
      return TRUE;
    case DELSE:
      if (execlevel == 1)
        execlevel = 0;
      else if (executing)
        execlevel = 1;
      return TRUE;
    case DENDIF:
      if (!executing) --execlevel;
      return TRUE;
    case DGOTO: {
      if (!executing) return TRUE;
      token(rest, golabel, NSTRING);
      std::size_t len = std::strlen(golabel);
      for (Line* glp = r.script.first(); glp != r.script.header; glp = glp->next) {
        if (glp->text()[0] == '*' && std::strncmp(glp->text() + 1, golabel, len) == 0) {
          r.lp = glp;
          return TRUE;
        }
      }
      report("%%No such label", r.bp, line_number_in(r.script, r.lp));
      return FALSE;
    }
    case DRETURN:
      if (!executing) return TRUE;
      if (macarg(tkn) == TRUE) copy_field(rval, tkn);
      done = true;
      return TRUE;
    case DWHILE:
      if (executing) {
        if (macarg(tkn) != TRUE) {
          done = true;
          return TRUE;
        }
        if (stol(tkn)) return TRUE;
      }
      if (WhileBlock* wp = r.loops.find(BLOCK_WHILE, r.lp, nullptr)) {
        r.lp = wp->end;
        return TRUE;
      }
      break;
    case DENDWHILE:
      if (!executing) {
        --execlevel;
        return TRUE;
      }
      if (WhileBlock* wp = r.loops.find(BLOCK_WHILE, nullptr, r.lp)) {
        r.lp = wp->begin->prev;  // the !while line itself runs next
        return TRUE;
      }
      break;
    case DBREAK:
      if (!executing) return TRUE;
      if (WhileBlock* wp = r.loops.find(BLOCK_BREAK, r.lp, nullptr)) {
        r.lp = wp->end;
        return TRUE;
      }
      break;
    case DFORCE:
      if (executing) docmd(rest);  // its status never counts
      return TRUE;
    default:
      return TRUE;
  }
  report("%%Internal While loop error", r.bp, line_number_in(r.script, r.lp));
  return FALSE;
}

// Step 7 of a run: the lines one after another. TRUE when the text ran to its end or
// returned.
int run_lines(Run& r) {
  for (r.lp = r.script.first(); r.lp != r.script.header && !eexitflag; r.lp = r.lp->next) {
    if (aborting) return ABORT;
    if (abort_step()) {
      report("[Macro aborted]", r.bp, line_number_in(r.script, r.lp));
      return ABORT;
    }
    const char* eline = skip_blanks(r.lp->text());
    if (*eline == '\0' || *eline == ';') continue;

    if (macbug && !mstore && execlevel == 0) {
      int skip = FALSE;
      if (debug(r.bp, eline, &skip) != TRUE) {
        report("[Macro aborted]", r.bp, line_number_in(r.script, r.lp));
        return FALSE;
      }
      if (skip) r.single_step = true;
    }

    int dirnum = -1;
    if (*eline == '!') {
      dirnum = directive_of(eline + 1);
      if (dirnum < 0) {
        report("%%Unknown Directive", r.bp, line_number_in(r.script, r.lp));
        return FALSE;
      }
      if (dirnum == DENDM) {
        mstore = FALSE;
        bstore = nullptr;
        continue;
      }
    }

    int status = TRUE;
    bool done = false;
    if (mstore) {
      int len = r.lp->used - static_cast<int>(eline - r.lp->text());
      if (addline(bstore, eline, len) != TRUE) {
        report("Out of memory while storing macro", r.bp, line_number_in(r.script, r.lp));
        return FALSE;
      }
    } else if (*eline == '*') {
      // a label
    } else if (dirnum < 0) {
      std::string before(lastmesg);
      status = docmd(eline);
      if (status != TRUE) {
        int number = line_number_in(r.script, r.lp);
        mark_failure(r.bp, number);
        // The failing command's own message says what went wrong: it goes first.
        std::string own = before != lastmesg ? std::string(lastmesg) + " " : "";
        report("%%Macro Failed", r.bp, number);
        error_report.insert(0, own);
        return status;
      }
    } else {
      status = run_directive(r, dirnum, eline, done);
      if (status != TRUE) return status;
    }
    if (r.single_step) macbug = TRUE;
    if (done) return TRUE;
  }
  return TRUE;
}

// Pushes the local-variable frame of a run; pops it and releases its values on the way
// out.
struct LocalFrame {
  bool pushed = false;
  LocalFrame(int capacity, Buffer* bp) { pushed = uv_push(capacity, bp) == TRUE; }
  ~LocalFrame() {
    if (pushed) uv_pop();
  }
};

int execute_buffer(Buffer* bp) {
  Run r{bp, {}, {}};
  if (int failed = copy_script(bp, r.script)) {
    report("%%Out of Memory during macro execution", bp, failed);
    return FALSE;
  }
  int nlocals = 0;
  if (scan_loops(bp, r.script, r.loops, nlocals) != TRUE) return FALSE;
  thisflag = lastflag;

  int nparams = bp->param_count > 0 ? bp->param_count : 0;
  LocalFrame frame(nlocals + nparams, bp);
  if (!frame.pushed) {
    report("%%Out of memory allocating locals", bp, 1);
    return FALSE;
  }
  int status = take_parameters(bp);
  if (status != TRUE || bp->first() == bp->header || eexitflag) return status;
  return run_lines(r);
}

}  // namespace

std::string take_error_report() {
  std::string text;
  text.swap(error_report);
  return text;
}

bool with_cmd_suffix(char* dest, const char* name) {
  std::size_t len = std::strlen(name);
  if (len + 4 >= NFILEN) return false;
  std::memmove(dest, name, len);
  std::memcpy(dest + len, ".cmd", 5);
  return true;
}

void freewhile(WhileBlock* wp) {
  while (wp != nullptr) {
    WhileBlock* next = wp->next;
    release(wp);
    wp = next;
  }
}

void freeparams(Buffer* bp) {
  for (Param* pp = bp->param_names; pp != nullptr;) {
    Param* next = pp->next;
    release(pp);
    pp = next;
  }
  bp->param_names = nullptr;
  bp->param_count = 0;
}

void release_procedure(Buffer* bp) {
  freeparams(bp);
  if (bstore == bp) {
    mstore = FALSE;
    bstore = nullptr;
  }
}

void errormesg(const char* mesg, Buffer* bp, Line* lp) {
  int number = 1;
  for (Line* cp = bp->first(); cp != bp->header && cp != lp; cp = cp->next) ++number;
  report(mesg, bp, number);
}

namespace {

// Step 1 of a run and the state it puts back on every way out.
struct RunScope {
  Buffer* bp;
  const char* oldestr = execstr;
  int wasstoring = mstore;

  explicit RunScope(Buffer* b) : bp(b) {
    ++nesting;
    execlevel = 0;
    ++bp->exec_count;
  }
  ~RunScope() {
    // A definition ends with the text it was begun in, "!endm" or not.
    if (mstore && !wasstoring) {
      mstore = FALSE;
      bstore = nullptr;
    }
    execstr = oldestr;
    execlevel = 0;
    --bp->exec_count;
    if (--nesting == 0) aborting = false;
  }
};

}  // namespace

int dobuf_times(Buffer* bp, int n) {
  int status = TRUE;
  for (; n > 0 && status == TRUE; --n) status = dobuf(bp);
  return status;
}

int dobuf(Buffer* bp) {
  if (nesting >= MAX_NESTING) {
    report("%%Procedures nested too deeply", bp, 1);
    return FALSE;
  }
  RunScope scope(bp);
  // A procedure run again and again, even an empty one, stops for the abort key too.
  if (aborting) return ABORT;
  if (abort_step()) {
    report("[Macro aborted]", bp, 1);
    return ABORT;
  }
  return execute_buffer(bp);
}

namespace {

// The trace line: "<<<", the tracked value when tracking, the buffer name, ":", the line
// and ">>>", cut to the terminal's width less one.
void show_trace(Buffer* bp, const char* eline) {
  char outline[NSTRING];
  int len = 0;
  int limit = term.ncol - 1 < NSTRING - 1 ? term.ncol - 1 : NSTRING - 1;
  auto put = [&](const char* s) {
    for (; *s != '\0' && len < limit; ++s) outline[len++] = *s;
  };
  put("<<<");
  if (tracking[0] != '\0') {
    put("[=");
    put(gtusr("track"));
    put("]");
  }
  put(bp->name);
  put(":");
  put(eline);
  put(">>>");
  outline[len > 0 ? len : 0] = '\0';
  mlforce(outline);
  update(FALSE);
}

// Runs a command at the keyboard with echo forced on, as the debugger's "c" and "x" do.
int interactive(CommandFunction fn) {
  int oldcmd = discmd;
  int oldinp = disinp;
  int oldcle = clexec;
  discmd = disinp = TRUE;
  clexec = FALSE;
  int status = fn(FALSE, 1);
  discmd = oldcmd;
  disinp = oldinp;
  clexec = oldcle;
  return status;
}

// Reads an expression for "e" and "t"; FALSE when nothing usable was typed.
bool read_expression(const char* prompt, char* cmd) {
  char expr[NSTRING];
  int oldinp = disinp;
  disinp = TRUE;
  mlforce(prompt);
  int status = getstring(expr, NSTRING, ctoec('\r'));
  disinp = oldinp;
  if (status != TRUE) return false;
  const char* set = "set %track ";
  std::size_t n = std::strlen(set);
  std::memcpy(cmd, set, n);
  bytecopy(cmd + n, expr, static_cast<int>(NSTRING - 1 - n));
  return true;
}

void keeping_status(const char* cline) {
  int oldstatus = cmdstatus;
  docmd(cline);
  cmdstatus = oldstatus;
}

}  // namespace

int debug(Buffer* bp, const char* eline, int* skipflag) {
  if (tracking[0] != '\0') keeping_status(tracking);
  show_trace(bp, eline);
  for (;;) {
    int c = get_key();
    if (c & KEY_MOUSE) continue;
    const KeyBinding* kp = getbind(c);
    if (kp != nullptr && kp->kind == BIND_COMMAND && kp->target.command == meta) {
      macbug = FALSE;
      return TRUE;
    }
    if (c == abortc) return FALSE;
    switch (c) {
      case ' ':
        return TRUE;
      case '?':
        mlforce("(e)val exp, (c/x)ommand, (t)rack exp, (^G)abort, <SP>exec, <META> stop debug");
        continue;
      case 'c':
        interactive(execcmd);
        break;
      case 'x': {
        int oldstatus = cmdstatus;
        interactive(namedcmd);
        cmdstatus = oldstatus;
        break;
      }
      case 'e': {
        char cmd[NSTRING];
        if (read_expression("Exp:", cmd)) {
          keeping_status(cmd);
          char shown[NSTRING];
          int n = 0;
          for (const char* s : {" = [", gtusr("track"), "]"})
            for (; *s != '\0' && n < NSTRING - 1; ++s) shown[n++] = *s;
          shown[n] = '\0';
          mlforce(shown);
          update(FALSE);
          get_key();
        }
        break;
      }
      case 't': {
        char cmd[NSTRING];
        if (read_expression("Exp: ", cmd)) copy_field(tracking, cmd);
        break;
      }
      case 's':
        macbug = FALSE;
        *skipflag = TRUE;
        return TRUE;
      default:
        term.op_beep();
        break;
    }
    show_trace(bp, eline);
  }
}

int dofile(const char* fname) {
  char bname[NBUFN];
  makename(bname, fname);
  unqname(bname);
  Buffer* bp = bfind(bname, TRUE, 0);
  if (bp == nullptr) return FALSE;
  bp->modes = MODE_VIEW;

  Buffer* cb = curbp;
  curbp = bp;
  int status = readin(fname, FALSE);
  curbp = cb;
  if (status != TRUE) {
    // The refusal is seen as a failing line would be, also over a start-up's screen.
    exec_error = TRUE;
    error_report = lastmesg;
    if (bp->window_count == 0) zotbuf(bp);
    return status;
  }

  // A failing file stays, so that its failing line can be looked at.
  status = dobuf(bp);
  if (status != TRUE) return status;
  if (bp->window_count == 0) zotbuf(bp);
  return TRUE;
}

int storeproc(int f, int n) {
  if (!clexec) return FALSE;
  char bname[NBUFN];
  bname[0] = '[';
  int status = mlreply("Procedure name: ", bname + 1, NBUFN - 2);
  if (status != TRUE) return status;
  std::size_t len = std::strlen(bname);
  bname[len] = ']';
  bname[len + 1] = '\0';

  Buffer* bp = bfind(bname, TRUE, BUF_INVISIBLE);
  if (bp == nullptr) {
    mlwrite("Can not create macro");
    return FALSE;
  }
  status = bclear(bp);
  if (status != TRUE) return status;

  // The new parameter list replaces the old one; each name is a user variable name.
  freeparams(bp);
  Param** tail = &bp->param_names;
  for (;;) {
    char pname[NPARAM];
    execstr = token(execstr, pname, NPARAM);
    if (pname[0] == '\0' || std::strcmp(pname, ";") == 0) break;
    auto* pp = pname[0] == '%' && pname[1] != '\0' ? static_cast<Param*>(room(sizeof(Param))) : nullptr;
    if (pp == nullptr) {
      mlwrite("Can not create macro");
      freeparams(bp);
      return FALSE;
    }
    pp->next = nullptr;
    copy_field(pp->name, pname);
    *tail = pp;
    tail = &pp->next;
    ++bp->param_count;
  }

  mstore = TRUE;
  bstore = bp;
  return TRUE;
}

int execproc(int f, int n) {
  char name[NSTRING];
  int status = mlreply("Execute procedure: ", name, NSTRING);
  if (status != TRUE) return status;
  Buffer* bp = find_procedure(name);
  if (bp == nullptr) {
    mlwrite("No such procedure");
    return FALSE;
  }
  return dobuf_times(bp, n);
}

int execbuf(int f, int n) {
  Buffer* bp = getcbuf("Execute buffer: ", curbp->name, FALSE);
  if (bp == nullptr) return ABORT;
  return dobuf_times(bp, n);
}

int execfile(int f, int n) {
  char fname[NSTRING];
  int status = mlreply("File to execute: ", fname, NSTRING);
  if (status != TRUE) return status;

  char name[NFILEN];
  copy_field(name, fname);
  const char* fspec = flook(name, TRUE);
  if (fspec == nullptr && std::strchr(fname, '.') == nullptr && with_cmd_suffix(name, fname)) fspec = flook(name, TRUE);
  if (fspec == nullptr) {
    if (!clexec) mlwrite("%%No such file as %s", name);
    return FALSE;
  }
  char path[NFILEN];
  copy_field(path, fspec);  // a nested lookup reuses flook's buffer
  for (status = TRUE; n > 0 && status == TRUE; --n) status = dofile(path);
  return status;
}
