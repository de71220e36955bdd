// The key binding table, the hooks, and running a binding.
#include <cstring>
#include <initializer_list>
#include <iterator>

#include "commands/buffercmds.h"
#include "commands/cmode.h"
#include "commands/isearch.h"
#include "commands/modes.h"
#include "commands/motion.h"
#include "commands/regioncmds.h"
#include "commands/replace.h"
#include "commands/search.h"
#include "commands/shellcmds.h"
#include "commands/textentry.h"
#include "commands/words.h"
#include "input/keyread.h"
#include "input/kbdmacro.h"
#include "commands/corecmds.h"
#include "base/chartab.h"
#include "base/globals.h"
#include "display/message.h"
#include "files/crypt.h"
#include "files/filecmds.h"
#include "dispatch/bindcmds.h"
#include "dispatch/bindings.h"
#include "dispatch/macro/procedure.h"
#include "dispatch/macro/cmdline.h"
#include "dispatch/macro/eval.h"
#include "dispatch/macro/namedcmd.h"
#include "text/buffer.h"
#include "text/killring.h"
#include "text/undo.h"
#include "windows/mouse.h"
#include "windows/screens.h"
#include "windows/wincmds.h"

KeyBinding keytab[MAX_BINDINGS + 1];
KeyBinding readhook, wraphook, cmdhook, writehook, exbhook, bufhook, exithook;

namespace {

struct DefaultBinding {
  int code;
  CommandFunction command;
};

constexpr int CTRL = KEY_CTRL;
constexpr int CTLX = KEY_CTLX;
constexpr int META = KEY_META;
constexpr int FUNC = KEY_FUNC;
constexpr int ALT = KEY_ALT;
constexpr int MOUSE = KEY_MOUSE;
constexpr int SHIFT = KEY_SHIFT;

// The start-up bindings in their slot order: mouse keys, control keys, ^X keys, meta
// keys, alt keys, function keys, and ^? last.
constexpr DefaultBinding default_bindings[] = {
    // mouse keys
    {MOUSE | 'm', mmove},
    {MOUSE | CTRL | 'm', mmove},
    {SHIFT | MOUSE | 'm', mmove},
    {SHIFT | MOUSE | CTRL | 'm', mmove},
    {MOUSE | 'a', movemd},
    {MOUSE | 'b', movemu},
    {MOUSE | 'e', mregdown},
    {MOUSE | 'f', mregup},
    {MOUSE | '1', resizm},
    {MOUSE | 'g', mscrollup},    // the wheel, away from the user
    {MOUSE | 'h', mscrolldown},  // and towards
    // control keys
    {CTRL | 'A', gotobol},
    {CTRL | 'B', backchar},
    {CTRL | 'C', insspace},
    {CTRL | 'D', forwdel},
    {CTRL | 'E', gotoeol},
    {CTRL | 'F', forwchar},
    {CTRL | 'G', ctrlg},
    {CTRL | 'H', backdel},
    {CTRL | 'I', tab},
    {CTRL | 'J', indent},
    {CTRL | 'K', killtext},
    {CTRL | 'L', refresh},
    {CTRL | 'M', newline},
    {CTRL | 'N', forwline},
    {CTRL | 'O', openline},
    {CTRL | 'P', backline},
    {CTRL | 'Q', quote},
    {CTRL | 'R', backsearch},
    {CTRL | 'S', forwsearch},
    {CTRL | 'T', twiddle},
    {CTRL | 'U', unarg},
    {CTRL | 'V', forwpage},
    {CTRL | 'W', killregion},
    {CTRL | 'X', cex},
    {CTRL | 'Y', yank},
    {CTRL | 'Z', backpage},
    {CTRL | '[', meta},
    {CTRL | '\\', forwsearch},
    {CTRL | '^', quote},
    {CTRL | '_', undo},
    // ^X keys
    {CTLX | CTRL | 'A', fileapp},
    {CTLX | CTRL | 'B', listbuffers},
    {CTLX | CTRL | 'C', quit},
    {CTLX | CTRL | 'D', detab},
    {CTLX | CTRL | 'E', entab},
    {CTLX | CTRL | 'F', filefind},
    {CTLX | CTRL | 'I', insfile},
    {CTLX | CTRL | 'K', macrotokey},
    {CTLX | CTRL | 'L', lowerregion},
    {CTLX | CTRL | 'M', delmode},
    {CTLX | CTRL | 'N', mvdnwind},
    {CTLX | CTRL | 'O', deblank},
    {CTLX | CTRL | 'P', mvupwind},
    {CTLX | CTRL | 'R', fileread},
    {CTLX | CTRL | 'S', filesave},
    {CTLX | CTRL | 'T', trim},
    {CTLX | CTRL | 'U', upperregion},
    {CTLX | CTRL | 'V', viewfile},
    {CTLX | CTRL | 'W', filewrite},
    {CTLX | CTRL | 'X', swapmark},
    {CTLX | CTRL | 'Z', shrinkwind},
    {CTLX | CTRL | '\\', filesave},
    {CTLX | '?', deskey},
    {CTLX | '!', spawn},
    {CTLX | '@', pipecmd},
    {CTLX | '#', filter},
    {CTLX | '$', execprg},
    {CTLX | '=', showcpos},
    {CTLX | '(', ctlxlp},
    {CTLX | ')', ctlxrp},
    {CTLX | '<', narrow},
    {CTLX | '>', widen},
    {CTLX | '^', enlargewind},
    {CTLX | ' ', remmark},
    {CTLX | '0', delwind},
    {CTLX | '1', onlywind},
    {CTLX | '2', splitwind},
    {CTLX | 'A', setvar},
    {CTLX | 'B', usebuffer},
    {CTLX | 'C', spawncli},
    {CTLX | 'D', bktoshell},
    {CTLX | 'E', ctlxe},
    {CTLX | 'G', dispvar},
    {CTLX | 'K', killbuffer},
    {CTLX | 'M', setmod},
    {CTLX | 'N', filename},
    {CTLX | 'O', nextwind},
    {CTLX | 'P', prevwind},
    {CTLX | 'R', risearch},
    {CTLX | 'S', fisearch},
    {CTLX | 'U', undo_list},
    {CTLX | 'W', resize},
    {CTLX | 'X', nextbuffer},
    {CTLX | 'Y', cycle_ring},
    {CTLX | 'Z', enlargewind},
    // meta keys
    {META | CTRL | 'C', wordcount},
    {META | CTRL | 'E', execproc},
    {META | CTRL | 'F', getfence},
    {META | CTRL | 'G', gotomark},
    {META | CTRL | 'H', delbword},
    {META | CTRL | 'K', unbindkey},
    {META | CTRL | 'L', reposition},
    {META | CTRL | 'M', delgmode},
    {META | CTRL | 'N', namebuffer},
    {META | CTRL | 'R', qreplace},
    {META | CTRL | 'S', execfile},
    {META | CTRL | 'V', nextdown},
    {META | CTRL | 'U', undo_delete},
    {META | CTRL | 'W', killpara},
    {META | CTRL | 'X', execcmd},
    {META | CTRL | 'Y', clear_ring},
    {META | CTRL | 'Z', nextup},
    {META | CTRL | '\\', execfile},
    {META | CTRL | '_', redo},
    {META | ' ', setmark},
    {META | '?', help},
    {META | '!', reposition},
    {META | ')', indent_region},
    {META | '(', undent_region},
    {META | '.', setmark},
    {META | '>', gotoeob},
    {META | '<', gotobob},
    {META | '~', unmark},
    {META | 'A', apro},
    {META | 'B', backword},
    {META | 'C', capword},
    {META | 'D', delfword},
    {META | 'E', setekey},
    {META | 'F', forwword},
    {META | 'G', gotoline},
    {META | 'K', bindtokey},
    {META | 'L', lowerword},
    {META | 'M', setgmode},
    {META | 'N', gotoeop},
    {META | 'P', gotobop},
    {META | 'Q', fillpara},
    {META | 'R', sreplace},
    {META | 'S', bktoshell},
    {META | 'U', upperword},
    {META | 'V', backpage},
    {META | 'W', copyregion},
    {META | 'X', namedcmd},
    {META | 'Y', yank_pop},
    {META | 'Z', quickexit},
    // alt keys
    {ALT | 'B', list_screens},
    {ALT | 'C', cycle_screens},
    {ALT | 'D', delete_screen},
    {ALT | 'F', find_screen},
    {ALT | 'N', rename_screen},
    {ALT | 'R', backhunt},
    {ALT | 'S', forwhunt},
    // function keys
    {FUNC | '<', gotobob},
    {FUNC | 'P', backline},
    {FUNC | 'Z', backpage},
    {FUNC | 'B', backchar},
    {FUNC | 'L', reposition},
    {FUNC | 'F', forwchar},
    {FUNC | '>', gotoeob},
    {FUNC | 'N', forwline},
    {FUNC | 'V', forwpage},
    {FUNC | 'C', insspace},
    {FUNC | 'D', forwdel},
    {FUNC | CTRL | 'B', backword},
    {FUNC | CTRL | 'F', forwword},
    {FUNC | CTRL | 'Z', gotobop},
    {FUNC | CTRL | 'V', gotoeop},
    // and ^? last
    {CTRL | '?', backdel},

};
static_assert(std::size(default_bindings) <= MAX_BINDINGS);

constexpr KeyBinding no_binding{0, BIND_NONE, {nullptr}};

KeyBinding command_binding(CommandFunction fn) { return KeyBinding{0, BIND_COMMAND, {fn}}; }

// Index of the terminator: the first slot whose kind is BIND_NONE.
int live_count() {
  int i = 0;
  while (i < MAX_BINDINGS && keytab[i].kind != BIND_NONE) ++i;
  return i;
}

}  // namespace

void keytab_reset() {
  for (KeyBinding& kb : keytab) kb = no_binding;
  int slot = 0;
  for (const DefaultBinding& d : default_bindings) keytab[slot++] = KeyBinding{d.code, BIND_COMMAND, {d.command}};

  for (KeyBinding* hook : {&readhook, &cmdhook, &writehook, &exbhook, &bufhook, &exithook})
    *hook = command_binding(nullproc);
  wraphook = command_binding(wrapword);
}

KeyBinding* getbind(int c) {
  for (int i = 0; i < MAX_BINDINGS && keytab[i].kind != BIND_NONE; ++i)
    if (keytab[i].code == c) return &keytab[i];
  return nullptr;
}

const char* getfname(const KeyBinding* kp) {
  if (kp == nullptr) return nullptr;
  if (kp->kind == BIND_COMMAND) {
    // The first name wins where several share a function.
    for (int i = 0; i < numfunc; ++i)
      if (names[i].function == kp->target.command) return names[i].name;
  } else if (kp->kind == BIND_PROCEDURE) {
    for (Buffer* bp = bheadp; bp != nullptr; bp = bp->next)
      if (bp == kp->target.procedure) return bp->name;
  }
  return nullptr;
}

int execkey(const KeyBinding* kp, int f, int n) {
  if (kp == nullptr) return TRUE;
  if (kp->kind == BIND_COMMAND) {
    // nop changes nothing and needs no boundary: a hook bound to it must not split a
    // run of typing into one undo step per key.
    if (kp->target.command != nullproc) undo_insert(UNDO_CMND, 0, 0);
    return kp->target.command(f, n);
  }
  if (kp->kind == BIND_PROCEDURE) return dobuf_times(kp->target.procedure, n);
  return TRUE;
}

int set_key(KeyBinding* kp, const char* name) {
  if (name == nullptr || name[0] == '\0') {
    kp->kind = BIND_NONE;
    kp->target.command = nullptr;
    return TRUE;
  }
  if (CommandFunction fn = fncmatch(name)) {
    kp->kind = BIND_COMMAND;
    kp->target.command = fn;
    return TRUE;
  }
  // A name too long for "[name]" cannot name a procedure buffer.
  std::size_t len = std::strlen(name);
  if (len + 2 < NBUFN) {
    char bufname[NBUFN];
    bufname[0] = '[';
    std::memcpy(bufname + 1, name, len);
    bufname[len + 1] = ']';
    bufname[len + 2] = '\0';
    if (Buffer* bp = bfind(bufname, FALSE, 0)) {
      kp->kind = BIND_PROCEDURE;
      kp->target.procedure = bp;
      return TRUE;
    }
  }
  mlwrite("[No such function]");
  return FALSE;
}

int unbindchar(int c) {
  KeyBinding* kp = getbind(c);
  if (kp == nullptr) return FALSE;
  // The last live binding fills the hole, so the table stays packed.
  KeyBinding* last = &keytab[live_count() - 1];
  *kp = *last;
  *last = no_binding;
  return TRUE;
}

void unbind_buf(Buffer* bp) {
  int i = 0;
  while (i < MAX_BINDINGS && keytab[i].kind != BIND_NONE) {
    if (keytab[i].kind == BIND_PROCEDURE && keytab[i].target.procedure == bp)
      unbindchar(keytab[i].code);  // the moved binding now sits in slot i: look again
    else
      ++i;
  }
}

// A key bound to meta-prefix or ctlx-prefix is folded into the key that follows it. A
// key is one byte: under UTF-8 the rest of a character it begins is not left to be read
// as keys of its own.
int getcmd() {
  int c = get_key();
  const KeyBinding* kp = getbind(c);
  if (kp != nullptr && kp->kind == BIND_COMMAND && (kp->target.command == meta || kp->target.command == cex)) {
    int flag = kp->target.command == meta ? KEY_META : KEY_CTLX;
    int k = get_key();
    drop_rest_of_character(k);
    return upperc(k & 0xFF) | (k & ~0xFF) | flag;
  }
  drop_rest_of_character(c);
  return c;
}

CommandFunction bound_command(int c) {
  const KeyBinding* kp = getbind(c);
  return kp != nullptr && kp->kind == BIND_COMMAND ? kp->target.command : nullptr;
}

void run_hook(Hook hook) {
  static KeyBinding* const hooks[] = {&readhook, &wraphook, &writehook, &exbhook, &bufhook};
  execkey(hooks[hook], FALSE, 1);
}
