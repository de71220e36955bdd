// The table of named commands and the halving search over sorted name tables.
#include <cstring>

#include "commands/buffercmds.h"
#include "commands/isearch.h"
#include "commands/modes.h"
#include "commands/motion.h"
#include "commands/regioncmds.h"
#include "commands/replace.h"
#include "commands/search.h"
#include "commands/textentry.h"
#include "core/editor.h"
#include "display/display.h"
#include "files/filecmds.h"
#include "keys/bindcmds.h"
#include "keys/bindings.h"
#include "macro/eval.h"
#include "macro/cmdline.h"
#include "macro/namedcmd.h"
#include "macro/procedure.h"
#include "text/killring.h"
#include "text/line.h"
#include "text/undo.h"
#include "windows/wincmds.h"

// Strictly ascending byte order of the names: fncmatch halves over it.
const NamedCommand names[] = {
    {"abort-command", ctrlg},
    {"add-global-mode", setgmode},
    {"add-mode", setmod},
    {"append-file", fileapp},
    {"apropos", apro},
    {"backward-character", backchar},
    {"beginning-of-file", gotobob},
    {"beginning-of-line", gotobol},
    {"bind-to-key", bindtokey},
    {"buffer-position", showcpos},
    {"case-region-lower", lowerregion},
    {"case-region-upper", upperregion},
    {"change-file-name", filename},
    {"change-screen-column", new_col_org},
    {"change-screen-row", new_row_org},
    {"change-screen-size", newsize},
    {"change-screen-width", newwidth},
    {"clear-and-redraw", refresh},
    {"clear-message-line", clrmes},
    {"copy-region", copyregion},
    {"ctlx-prefix", cex},
    {"cycle-ring", cycle_ring},
    {"delete-blank-lines", deblank},
    {"delete-buffer", killbuffer},
    {"delete-global-mode", delgmode},
    {"delete-kill-ring", clear_ring},
    {"delete-mode", delmode},
    {"delete-next-character", forwdel},
    {"delete-other-windows", onlywind},
    {"delete-previous-character", backdel},
    {"delete-undos", undo_delete},
    {"delete-window", delwind},
    {"describe-bindings", desbind},
    {"describe-functions", desfunc},
    {"describe-key", deskey},
    {"describe-variables", desvars},
    {"detab-region", detab},
    {"display", dispvar},
    {"end-of-file", gotoeob},
    {"end-of-line", gotoeol},
    {"entab-region", entab},
    {"exchange-point-and-mark", swapmark},
    {"execute-buffer", execbuf},
    {"execute-command-line", execcmd},
    {"execute-file", execfile},
    {"execute-named-command", namedcmd},
    {"execute-procedure", execproc},
    {"exit-quill", quit},
    {"find-file", filefind},
    {"forward-character", forwchar},
    {"global", global_var},
    {"goto-line", gotoline},
    {"goto-mark", gotomark},
    {"grow-window", enlargewind},
    {"handle-tab", tab},
    {"help", help},
    {"hunt-backward", backhunt},
    {"hunt-forward", forwhunt},
    {"incremental-search", fisearch},
    {"indent-region", indent_region},
    {"insert-file", insfile},
    {"insert-space", insspace},
    {"insert-string", istring},
    {"kill-region", killregion},
    {"kill-to-end-of-line", killtext},
    {"list-buffers", listbuffers},
    {"list-undos", undo_list},
    {"local", local_var},
    {"macro-to-key", macrotokey},
    {"meta-prefix", meta},
    {"move-window-down", mvdnwind},
    {"move-window-up", mvupwind},
    {"name-buffer", namebuffer},
    {"narrow-to-region", narrow},
    {"newline", newline},
    {"newline-and-indent", indent},
    {"next-buffer", nextbuffer},
    {"next-line", forwline},
    {"next-page", forwpage},
    {"next-paragraph", gotoeop},
    {"next-window", nextwind},
    {"nop", nullproc},
    {"open-line", openline},
    {"overwrite-string", ovstring},
    {"pop-buffer", popbuffer},
    {"previous-line", backline},
    {"previous-page", backpage},
    {"previous-paragraph", gotobop},
    {"previous-window", prevwind},
    {"print", writemsg},
    {"query-replace-string", qreplace},
    {"quick-exit", quickexit},
    {"quote-character", quote},
    {"read-file", fileread},
    {"redraw-display", reposition},
    {"remove-mark", remmark},
    {"replace-string", sreplace},
    {"resize-window", resize},
    {"restore-window", restwnd},
    {"reverse-incremental-search", risearch},
    {"run", execproc},
    {"save-file", filesave},
    {"save-window", savewnd},
    {"scroll-next-down", nextdown},
    {"scroll-next-up", nextup},
    {"search-forward", forwsearch},
    {"search-reverse", backsearch},
    {"select-buffer", usebuffer},
    {"set", setvar},
    {"set-mark", setmark},
    {"show-files", showfiles},
    {"shrink-window", shrinkwind},
    {"source", execfile},
    {"split-current-window", splitwind},
    {"store-procedure", storeproc},
    {"transpose-characters", twiddle},
    {"trim-region", trim},
    {"unbind-key", unbindkey},
    {"undent-region", undent_region},
    {"undo", undo},
    {"universal-argument", unarg},
    {"unmark-buffer", unmark},
    {"update-screen", upscreen},
    {"view-file", viewfile},
    {"widen-from-region", widen},
    {"write-file", filewrite},
    {"write-message", writemsg},
    {"yank", yank},
    {"yank-pop", yank_pop},
    {"", nullptr},
};

// The subtraction leaves out the closing entry with the empty name and null function. That entry
// would break the ascending order the search relies on, so searches cover indexes 0 to numfunc -
// 1, and names[numfunc] is the end mark.
const int numfunc = static_cast<int>(sizeof names / sizeof names[0]) - 1;

// Finds the index of key among count names that accessor hands out by position, or -1 when none
// matches. The names must ascend in the byte order strncmp uses, or a name that is present can be
// missed. With five names and the key at index 3, the first probe is 2; the key is greater, so low
// becomes 3, the next probe is 3 + (4 - 3) / 2 = 3, and 3 is returned. A count of 0 starts with
// high at -1 and skips the loop.
int binary(const char* key, const char* (*accessor)(int), int count, int maxlen) {
  int low = 0;
  int high = count - 1;
  while (low <= high) {
    // Halving the distance rather than the sum of low and high keeps the arithmetic within int for
    // large counts.
    int mid = low + (high - low) / 2;
    // Names that agree in their first maxlen bytes count as equal, so maxlen must exceed the
    // length at which any two names still agree. Shorter strings are compared with their ending
    // NUL: the key "next" does not match "next-line".
    int cmp = std::strncmp(key, accessor(mid), maxlen);
    if (cmp == 0) return mid;
    // Both branches leave mid itself out of the remaining range, so the range shrinks on every
    // pass and the loop ends even when the key is absent.
    if (cmp < 0)
      high = mid - 1;
    else
      low = mid + 1;
  }
  // Here low has passed high, so no candidate is left. Index 0 is a valid match, which is why
  // absence needs a negative value.
  return -1;
}

// Gives binary its view of the command table. The index is not checked: it must lie between 0 and
// numfunc, where numfunc itself yields the empty name.
const char* namval(int index) { return names[index].name; }

// Turns a command name into its function, or nullptr for a null, empty or unknown name. The match
// is exact and case-sensitive, so neither "Undo" nor "und" finds "undo". Several names may share
// one function: "print" and "write-message" both give writemsg.
CommandFunction fncmatch(const char* name) {
  if (name == nullptr) return nullptr;
  // The limit of 128 is longer than every name in the table, so a match always includes the ending
  // NUL and a longer key cannot match by its beginning.
  int index = binary(name, namval, numfunc, 128);
  return index < 0 ? nullptr : names[index].function;
}
