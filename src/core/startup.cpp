// Program entry: the order in which the subsystems start, the editor's command line,
// and the exit sequence.
#include <cstdlib>
#include <cstring>

#include "commands/buffercmds.h"
#include "commands/motion.h"
#include "base/bounded.h"
#include "core/editor.h"
#include "base/globals.h"
#include "base/upcalls.h"
#include "display/display.h"
#include "display/message.h"
#include "files/filecmds.h"
#include "keys/bindings.h"
#include "macro/eval.h"
#include "macro/procedure.h"
#include "platform/keyinput.h"
#include "platform/terminal.h"
#include "text/buffer.h"
#include "base/chartab.h"
#include "text/killring.h"

static const char mainbuf[] = "main";

void edinit(const char* bname) {
  kill_ring_reset();
  keytab_reset();  // also binds the hooks

  Buffer* bp = bfind(bname, TRUE, 0);
  blistp = bfind("[Buffers]", TRUE, BUF_INVISIBLE);
  slistp = bfind("[Screens]", TRUE, BUF_INVISIBLE);
  ulistp = bfind("[Undos]", TRUE, BUF_INVISIBLE);
  if (bp == nullptr || blistp == nullptr) {
    progexit(1);
    return;
  }
  first_screen = nullptr;
  Screen* sp = init_screen("MAIN", bp);
  if (sp == nullptr) {
    progexit(1);
    return;
  }
  curbp = bp;
  curwp = sp->cur_window = sp->window_head;
  wheadp = sp->window_head;
}

namespace {

// What the options of the command line asked for, gathered while the arguments are read.
struct CommandLine {
  bool view = false;      // -v in force
  bool errorfile = false; // -e given
  bool startupok = false; // a startup file named here reported TRUE
  bool gotoflag = false;  // -g, -p or + given
  int gline = 1;
  int gpos = 1;
  Buffer* firstbp = nullptr;
};

void add_file_buffer(const char* fname, CommandLine& cl) {
  char bname[NBUFN];
  makename(bname, fname);
  unqname(bname);
  Buffer* bp = bfind(bname, TRUE, 0);
  if (bp == nullptr) return;
  copy_field(bp->file_name, fname);
  bp->active = false;
  if (cl.view) bp->modes |= MODE_VIEW;
  if (cl.firstbp == nullptr) cl.firstbp = bp;
}

void take_option(const char* arg, CommandLine& cl) {
  const char* value = arg + 2;
  switch (arg[1]) {
    case 'c': case 'C': cl.view = false; break;
    case 'v': case 'V': cl.view = true; break;
    case 'r': case 'R': restflag = TRUE; break;
    case 'e': case 'E': cl.errorfile = true; break;
    case 'g': case 'G':
      cl.gotoflag = true;
      cl.gline = std::atoi(value);
      break;
    case 'p': case 'P':
      cl.gotoflag = true;
      cl.gpos = std::atoi(value);
      break;
    default: break;  // unknown letters, and options whose features are not built, are ignored
  }
}

// Goes to the line and position the command line asked for.
void position_at_start(const CommandLine& cl) {
  if (!cl.gotoflag) return;
  if (gotoline(TRUE, cl.gline) != TRUE || forwchar(TRUE, cl.gpos - 1) != TRUE) {
    update(FALSE);
    mlwrite("[Bogus goto argument]");
  }
}

}  // namespace

void dcline(int argc, char** argv, int firstflag) {
  exec_error = FALSE;
  disphigh = FALSE;
  lterm[0] = '\0';

  CommandLine cl;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (arg[0] == '-' && (arg[1] == 'i' || arg[1] == 'I')) {
      // The value is the next argument, unless no such variable exists.
      if (i + 1 < argc && startup_variable(arg + 2, argv[i + 1]) == TRUE) ++i;
    } else if (arg[0] == '-') {
      take_option(arg, cl);
    } else if (arg[0] == '+') {
      cl.gotoflag = true;
      cl.gline = std::atoi(arg + 1);
    } else if (arg[0] == '@') {
      if (startup(arg + 1) == TRUE) cl.startupok = true;
    } else {
      add_file_buffer(arg, cl);
    }
  }

  if (cl.errorfile && startup("error.cmd") == TRUE) cl.startupok = true;
  if (firstflag && !cl.startupok) startup("");

  Buffer* mainbp = bfind(mainbuf, FALSE, 0);
  if (cl.firstbp != nullptr && (!firstflag || (gflags & GF_FIRSTFILE))) {
    swbuffer(cl.firstbp);
    curbp->modes |= gmode;
    update(TRUE);
    char saved[NSTRING];
    copy_field(saved, lastmesg);
    mlwrite("%s", saved);
    if (firstflag && mainbp != nullptr) zotbuf(mainbp);
  } else if (mainbp != nullptr) {
    mainbp->modes |= gmode;
  }
  position_at_start(cl);
}

int quill_main(int argc, char** argv) {
  upcalls = Upcalls{mlwrite, tgetc};
  reset_globals();
  keyinput_reset();
  bheadp = nullptr;
  eexitflag = FALSE;

  vtinit();
  if (!eexitflag) {
    edinit(mainbuf);
    varinit();
    initchars();
    if (!eexitflag) {
      dcline(argc, argv, TRUE);
      editloop();
    }
  }
  // The exit hook may cancel the exit by clearing GF_EXIT; then editing goes on.
  for (;;) {
    eexitflag = FALSE;
    execkey(&exithook, FALSE, 1);
    if (gflags & GF_EXIT) break;
    eexitflag = FALSE;
    editloop();
  }
  eexitflag = TRUE;
  vttidy();
  return eexitval;
}

void editor_teardown() {
  while (first_screen != nullptr) {
    Screen* sp = first_screen;
    first_screen = sp->next;
    free_screen(sp);
  }
  wheadp = curwp = nullptr;
  while (bheadp != nullptr) {
    Buffer* bp = bheadp;
    bp->window_count = 0;
    bp->exec_count = 0;
    bp->flags &= ~BUF_CHANGED;
    zotbuf(bp);
    if (bheadp == bp) break;  // refused: should not happen once no window shows it
  }
  curbp = nullptr;
  varfree();
  kill_ring_reset();
  vtfree();
  keyinput_reset();
  reset_globals();
}
