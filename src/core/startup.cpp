// Program entry: the order in which the subsystems start, the editor's command line,
// and the exit sequence.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/bounded.h"
#include "base/chartab.h"
#include "base/globals.h"
#include "base/upcalls.h"
#include "commands/abbrev.h"
#include "commands/buffercmds.h"
#include "commands/motion.h"
#include "commands/search.h"
#include "commands/tags.h"
#include "core/editor.h"
#include "core/resize.h"
#include "dispatch/bindings.h"
#include "dispatch/macro/cmdline.h"
#include "dispatch/macro/eval.h"
#include "dispatch/macro/procedure.h"
#include "display/display.h"
#include "display/message.h"
#include "files/crypt.h"
#include "files/filecmds.h"
#include "files/journal.h"
#include "input/keyread.h"
#include "platform/keyinput.h"
#include "platform/resize.h"
#include "platform/terminal.h"
#include "syntax/highlight.h"
#include "text/buffer.h"
#include "text/killring.h"
#include "windows/wincmds.h"

static const char mainbuf[] = "main";

// From here on the lower rooms' calls up reach the rooms that answer them.
static void connect_upcalls() {
  upcalls = Upcalls{.mlwrite = mlwrite,
                    .tgetc = tgetc,
                    .untgetc = untgetc,
                    .bclear = bclear,
                    .wpopup = wpopup,
                    .getcmd = getcmd,
                    .cmdline_arg = cmdline_arg,
                    .fncmatch = fncmatch,
                    .namval = namval,
                    .bound_command = bound_command,
                    .run_hook = run_hook,
                    .unbind_buf = unbind_buf,
                    .release_procedure = release_procedure};
}

void edinit(const char* bname) {
  connect_upcalls();  // also for an editor started without quill_main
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
  bool crypt = false;     // -k in force
  char key[NKEYLEN] = {}; // ... with this key, wiped when the command line is done
  bool errorfile = false; // -e given
  bool startupok = false; // a startup file named here reported TRUE
  bool gotoflag = false;  // -g, -p or + given
  bool searchflag = false;  // -s given
  int gline = 1;
  int gpos = 1;
  Buffer* firstbp = nullptr;
  Buffer* recoverbp = nullptr;  // -R FILE: its journal is replayed at once
};

Buffer* add_file_buffer(const char* fname, CommandLine& cl) {
  char bname[NBUFN];
  makename(bname, fname);
  unqname(bname);
  Buffer* bp = bfind(bname, TRUE, 0);
  if (bp == nullptr) return nullptr;
  copy_field(bp->file_name, fname);
  bp->active = false;
  if (cl.view) bp->modes |= MODE_VIEW;
  if (cl.crypt) {
    bp->modes |= MODE_CRYPT;
    store_key(bp, cl.key);
  }
  if (cl.firstbp == nullptr) cl.firstbp = bp;
  return bp;
}

// The key is copied out of the argument, which is then wiped, so that it does not stay
// readable in the process's command line.
void take_key(char* arg, CommandLine& cl) {
  cl.crypt = true;
  bytecopy(cl.key, arg + 2, NKEYLEN - 1);
  std::memset(arg + 2, 0, std::strlen(arg + 2));
}

// -R (capital, alone) is recovery, every other -r restricted mode.
bool recovering(const char* arg) { return std::strcmp(arg, "-R") == 0; }
bool restricting(const char* arg) { return arg[0] == '-' && (arg[1] == 'r' || arg[1] == 'R') && !recovering(arg); }

void take_option(char* arg, CommandLine& cl) {
  const char* value = arg + 2;
  switch (arg[1]) {
    case 'c': case 'C': cl.view = false; break;
    case 'v': case 'V': cl.view = true; break;
    case 'e': case 'E': cl.errorfile = true; break;
    case 'k': case 'K': take_key(arg, cl); break;
    case 'g': case 'G':
      cl.gotoflag = true;
      cl.gline = std::atoi(value);
      break;
    case 'p': case 'P':
      cl.gotoflag = true;
      cl.gpos = std::atoi(value);
      break;
    case 's': case 'S':
      cl.searchflag = take_pattern(pat, value);
      setjtable();
      break;
    default: break;  // unknown letters are ignored; -r was taken before
  }
}

// Goes to the line and position, or to the pattern, the command line asked for.
void position_at_start(const CommandLine& cl) {
  if (cl.gotoflag && cl.searchflag) {
    update(FALSE);
    mlwrite("[Can not search and goto at the same time!]");
    return;
  }
  if (cl.searchflag) {
    if (forwhunt(FALSE, 1) != TRUE) update(FALSE);
    return;
  }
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

  // Restricted mode holds for the whole command line, before any of it runs.
  for (int i = 1; i < argc; ++i)
    if (restricting(argv[i])) restflag = TRUE;

  CommandLine cl;
  for (int i = 1; i < argc; ++i) {
    char* arg = argv[i];
    if (arg[0] == '-' && (arg[1] == 'i' || arg[1] == 'I')) {
      // The value is the next argument, unless no such variable exists.
      if (i + 1 < argc && startup_variable(arg + 2, argv[i + 1]) == TRUE) ++i;
    } else if (recovering(arg) && i + 1 < argc) {
      cl.recoverbp = add_file_buffer(argv[++i], cl);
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

  explicit_bzero(cl.key, sizeof cl.key);
  if (cl.errorfile && startup("error.cmd") == TRUE) cl.startupok = true;
  if (firstflag && !cl.startupok) startup("");
  // A startup file that ended with an exit has done its work: the file named is not read
  // only to be left (after a script's own find-file of it, a second copy of the text).
  if (eexitflag) return;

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
  if (cl.recoverbp != nullptr && swbuffer(cl.recoverbp) == TRUE) {
    update(TRUE);
    recover_file(FALSE, 1);
  }
  position_at_start(cl);
}

namespace {

const char usage_line[] = "Usage: quill [options] [file ...]\n";
const char option_lines[] =
    "  -c            files named after it are not in VIEW mode\n"
    "  -e            run the startup file error.cmd after the arguments\n"
    "  -gN           go to line N\n"
    "  -iNAME VALUE  set the variable NAME to VALUE\n"
    "  -kKEY         files named after it are in CRYPT mode with the key KEY\n"
    "  -pN           go to character position N of the goto line\n"
    "  -r            restricted mode\n"
    "  -R FILE       recover FILE's unsaved changes from its journal\n"
    "  -sPATTERN     search for PATTERN after start-up\n"
    "  -v            files named after it are in VIEW mode\n"
    "  +N            go to line N\n"
    "  @FILE         run FILE as a startup file\n"
    "  --help        show this text and exit\n"
    "  --version     show the name and version and exit\n";

// --help and --version are answered before the terminal is opened, so that they need
// no TERM; true when one of them was given.
bool answered_information_option(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(usage_line, stdout);
      std::fputs(option_lines, stdout);
      return true;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("%s %s\n", PRODUCT, VERSION);
      return true;
    }
  }
  return false;
}

// The first argument that looks like an option and is none, or null. The value of -i
// is the next argument, whatever it looks like.
const char* unknown_option(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (arg[0] != '-') continue;
    char letter = static_cast<char>(arg[1] | 0x20);
    if (letter == 'i') ++i;
    else if (arg[1] == '\0' || std::strchr("cegkprsv", letter) == nullptr) return arg;
  }
  return nullptr;
}

// An option whose value is the next argument (-R FILE, -iNAME VALUE), given last.
const char* option_without_value(int argc, char** argv) {
  if (argc < 2) return nullptr;
  const char* last = argv[argc - 1];
  bool takes_next = recovering(last) || (last[0] == '-' && (last[1] | 0x20) == 'i');
  // A last argument that is itself an -i option's value is no option.
  bool is_a_value = argc > 2 && argv[argc - 2][0] == '-' && (argv[argc - 2][1] | 0x20) == 'i';
  return takes_next && !is_a_value ? last : nullptr;
}

}  // namespace

int quill_main(int argc, char** argv) {
  if (answered_information_option(argc, argv)) {
    // A text that could not be written all is no answer.
    bool written = std::fflush(stdout) == 0 && !std::ferror(stdout);
    return written ? 0 : 1;
  }
  // Refused before the terminal is touched, so that the message stays readable.
  if (const char* bad = unknown_option(argc, argv)) {
    std::fprintf(stderr, "quill: unknown option %s\n%s", bad, usage_line);
    return 2;
  }
  if (const char* bare = option_without_value(argc, argv)) {
    std::fprintf(stderr, "quill: option %s needs a value\n%s", bare, usage_line);
    return 2;
  }
  connect_upcalls();
  syntax_init();
  reset_globals();
  keyinput_reset();
  on_resize = fit_to_terminal;
  bheadp = nullptr;
  unqname_forget();
  eexitflag = FALSE;

  vtinit();
  if (!eexitflag) {
    edinit(mainbuf);
    ab_init();
    varinit();
    initchars();
    search_init();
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
  remove_journals();  // leaving was agreed to: what was not saved is given up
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
  ab_clean();
  tags_free();
  search_reset();
  varfree();
  kill_ring_reset();
  vtfree();
  keyinput_reset();
  reset_globals();
}
