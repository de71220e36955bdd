// The table of named commands and the halving search over sorted name tables.
#include <cstring>

#include "commands/abbrev.h"
#include "commands/buffercmds.h"
#include "commands/cmode.h"
#include "commands/isearch.h"
#include "commands/modes.h"
#include "commands/motion.h"
#include "commands/regioncmds.h"
#include "commands/replace.h"
#include "commands/search.h"
#include "commands/shellcmds.h"
#include "commands/tags.h"
#include "commands/textentry.h"
#include "commands/words.h"
#include "input/kbdmacro.h"
#include "commands/corecmds.h"
#include "display/display.h"
#include "files/crypt.h"
#include "files/filecmds.h"
#include "files/journal.h"
#include "dispatch/bindcmds.h"
#include "dispatch/bindings.h"
#include "dispatch/macro/eval.h"
#include "dispatch/macro/cmdline.h"
#include "dispatch/macro/namedcmd.h"
#include "dispatch/macro/procedure.h"
#include "text/killring.h"
#include "text/line.h"
#include "text/undo.h"
#include "windows/mouse.h"
#include "windows/screens.h"
#include "windows/wincmds.h"

// Strictly ascending byte order of the names: fncmatch halves over it.
const NamedCommand names[] = {
    {"abort-command", ctrlg},
    {"add-abbrev", add_abbrev},
    {"add-global-mode", setgmode},
    {"add-mode", setmod},
    {"append-file", fileapp},
    {"apropos", apro},
    {"back-from-tag-word", backtagword},
    {"backward-character", backchar},
    {"begin-macro", ctlxlp},
    {"beginning-of-file", gotobob},
    {"beginning-of-line", gotobol},
    {"bind-to-key", bindtokey},
    {"buffer-position", showcpos},
    {"case-region-lower", lowerregion},
    {"case-region-upper", upperregion},
    {"case-word-capitalize", capword},
    {"case-word-lower", lowerword},
    {"case-word-upper", upperword},
    {"change-file-name", filename},
    {"change-screen-column", new_col_org},
    {"change-screen-row", new_row_org},
    {"change-screen-size", newsize},
    {"change-screen-width", newwidth},
    {"clear-and-redraw", refresh},
    {"clear-message-line", clrmes},
    {"copy-region", copyregion},
    {"count-words", wordcount},
    {"ctlx-prefix", cex},
    {"cycle-ring", cycle_ring},
    {"cycle-screens", cycle_screens},
    {"define-abbrevs", def_abbrevs},
    {"delete-abbrev", del_abbrev},
    {"delete-blank-lines", deblank},
    {"delete-buffer", killbuffer},
    {"delete-global-mode", delgmode},
    {"delete-kill-ring", clear_ring},
    {"delete-mode", delmode},
    {"delete-next-character", forwdel},
    {"delete-next-word", delfword},
    {"delete-other-windows", onlywind},
    {"delete-previous-character", backdel},
    {"delete-previous-word", delbword},
    {"delete-screen", delete_screen},
    {"delete-undos", undo_delete},
    {"delete-window", delwind},
    {"describe-abbrevs", desc_abbrevs},
    {"describe-bindings", desbind},
    {"describe-functions", desfunc},
    {"describe-key", deskey},
    {"describe-variables", desvars},
    {"detab-region", detab},
    {"display", dispvar},
    {"end-macro", ctlxrp},
    {"end-of-file", gotoeob},
    {"end-of-line", gotoeol},
    {"end-of-word", endword},
    {"entab-region", entab},
    {"exchange-point-and-mark", swapmark},
    {"execute-buffer", execbuf},
    {"execute-command-line", execcmd},
    {"execute-file", execfile},
    {"execute-macro", ctlxe},
    {"execute-named-command", namedcmd},
    {"execute-procedure", execproc},
    {"execute-program", execprg},
    {"exit-quill", quit},
    {"fill-paragraph", fillpara},
    {"filter-buffer", filter},
    {"find-file", filefind},
    {"find-screen", find_screen},
    {"forward-character", forwchar},
    {"global", global_var},
    {"goto-line", gotoline},
    {"goto-mark", gotomark},
    {"goto-matching-fence", getfence},
    {"grow-window", enlargewind},
    {"handle-tab", tab},
    {"help", help},
    {"hunt-backward", backhunt},
    {"hunt-forward", forwhunt},
    {"i-shell", spawncli},
    {"incremental-search", fisearch},
    {"indent-region", indent_region},
    {"insert-abbrevs", ins_abbrevs},
    {"insert-file", insfile},
    {"insert-space", insspace},
    {"insert-string", istring},
    {"kill-abbrevs", kill_abbrevs},
    {"kill-paragraph", killpara},
    {"kill-region", killregion},
    {"kill-to-end-of-line", killtext},
    {"list-buffers", listbuffers},
    {"list-screens", list_screens},
    {"list-undos", undo_list},
    {"local", local_var},
    {"macro-to-key", macrotokey},
    {"meta-prefix", meta},
    {"mouse-move", mmove},
    {"mouse-move-down", movemd},
    {"mouse-move-up", movemu},
    {"mouse-region-down", mregdown},
    {"mouse-region-up", mregup},
    {"mouse-resize-screen", resizm},
    {"mouse-scroll-down", mscrolldown},
    {"mouse-scroll-up", mscrollup},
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
    {"next-word", forwword},
    {"nop", nullproc},
    {"open-line", openline},
    {"overwrite-string", ovstring},
    {"pipe-command", pipecmd},
    {"pop-buffer", popbuffer},
    {"previous-line", backline},
    {"previous-page", backpage},
    {"previous-paragraph", gotobop},
    {"previous-window", prevwind},
    {"previous-word", backword},
    {"print", writemsg},
    {"query-replace-string", qreplace},
    {"quick-exit", quickexit},
    {"quote-character", quote},
    {"re-tag-word", retagword},
    {"read-file", fileread},
    {"recover-file", recover_file},
    {"redo", redo},
    {"redraw-display", reposition},
    {"remove-mark", remmark},
    {"rename-screen", rename_screen},
    {"replace-string", sreplace},
    {"reread-file", reread_file},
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
    {"set-encryption-key", setekey},
    {"set-mark", setmark},
    {"set-syntax-color", setsyntaxcolor},
    {"shell-command", spawn},
    {"show-files", showfiles},
    {"shrink-window", shrinkwind},
    {"source", execfile},
    {"split-current-window", splitwind},
    {"store-procedure", storeproc},
    {"suspend-quill", bktoshell},
    {"tag-word", tagword},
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
    {"wrap-word", wrapword},
    {"write-file", filewrite},
    {"write-message", writemsg},
    {"yank", yank},
    {"yank-pop", yank_pop},
    {"", nullptr},
};

// Leaves out the closing entry with the empty name, so the valid commands are names[0] to
// names[numfunc - 1] and names[numfunc] is that end marker. The marker must stay outside the
// searched range: an empty string sorts before every other name, so counting it in at the end
// would break the ascending order. The size comes from the array itself, so a command added to the
// table is counted without a change here.
const int numfunc = static_cast<int>(sizeof names / sizeof names[0]) - 1;

// Halving search that reaches its table only through accessor, which turns an index into a name,
// so it can serve any table whose names ascend in strncmp order over the first maxlen bytes.
// Returns the index of a match, or -1. A count of 0 makes high -1, so the loop is skipped and
// accessor is never called. With names that agree in their first maxlen bytes, whichever one is
// probed first is returned, not necessarily the lowest.
int binary(const char* key, const char* (*accessor)(int), int count, int maxlen) {
  int low = 0;
  int high = count - 1;
  // The key, if present, lies within low to high, both included. The equality matters: when one
  // candidate is left, low equals high and it must still be compared.
  while (low <= high) {
    // Halving the distance keeps the sum within int, where low + high might overflow for a huge
    // table. The division rounds down, so low 2 and high 3 probe 2.
    int mid = low + (high - low) / 2;
    // The terminating zero takes part in the comparison, so a shorter name does not match a longer
    // one while maxlen reaches past its end: "yank" against "yank-pop" compares zero with '-' and
    // comes out smaller. With a maxlen of 4 the two would be equal.
    int cmp = std::strncmp(key, accessor(mid), maxlen);
    if (cmp == 0) return mid;
    // Both branches drop mid itself, so the range shrinks on every pass and the loop ends. In a
    // table of "redo", "undo" and "yank", the key "yank" probes 1, moves low to 2 and matches
    // there; "zap" goes on to low 3, above high 2, and ends unfound.
    if (cmp < 0)
      high = mid - 1;
    else
      low = mid + 1;
  }
  return -1;
}

// The accessor fncmatch hands to binary. It does no range check: index must be from 0 to numfunc,
// the last giving the empty name of the end marker.
const char* namval(int index) { return names[index].name; }

// Finds the function bound to a command name, or null when there is none, so callers must test the
// result before calling it. Upper and lower case differ, since bytes are compared. Several names
// may give the same function, as "print" and "write-message" do, so a function does not identify
// one name.
CommandFunction fncmatch(const char* name) {
  // strncmp must not be given a null pointer, so this test has to come before the search.
  if (name == nullptr) return nullptr;
  // The limit of 128 is longer than any name in the table, so only a whole name matches, not an
  // abbreviation. An empty name sorts before all entries and yields -1.
  int index = binary(name, namval, numfunc, 128);
  return index < 0 ? nullptr : names[index].function;
}
