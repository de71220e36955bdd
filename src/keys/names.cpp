// The table of named commands and the halving search over sorted name tables.
#include <cstring>

#include "commands/modes.h"
#include "commands/motion.h"
#include "commands/textentry.h"
#include "core/editor.h"
#include "display/display.h"
#include "keys/bindcmds.h"
#include "keys/bindings.h"
#include "macro/namedcmd.h"
#include "text/line.h"
#include "windows/wincmds.h"

// Strictly ascending byte order of the names: fncmatch halves over it.
const NamedCommand names[] = {
    {"abort-command", ctrlg},
    {"add-global-mode", setgmode},
    {"add-mode", setmod},
    {"apropos", apro},
    {"backward-character", backchar},
    {"beginning-of-file", gotobob},
    {"beginning-of-line", gotobol},
    {"bind-to-key", bindtokey},
    {"buffer-position", showcpos},
    {"change-screen-column", new_col_org},
    {"change-screen-row", new_row_org},
    {"change-screen-size", newsize},
    {"change-screen-width", newwidth},
    {"clear-and-redraw", refresh},
    {"clear-message-line", clrmes},
    {"ctlx-prefix", cex},
    {"delete-blank-lines", deblank},
    {"delete-global-mode", delgmode},
    {"delete-mode", delmode},
    {"delete-next-character", forwdel},
    {"delete-other-windows", onlywind},
    {"delete-previous-character", backdel},
    {"delete-window", delwind},
    {"describe-bindings", desbind},
    {"describe-key", deskey},
    {"detab-region", detab},
    {"end-of-file", gotoeob},
    {"end-of-line", gotoeol},
    {"entab-region", entab},
    {"exchange-point-and-mark", swapmark},
    {"execute-named-command", namedcmd},
    {"exit-quill", quit},
    {"forward-character", forwchar},
    {"goto-line", gotoline},
    {"goto-mark", gotomark},
    {"grow-window", enlargewind},
    {"handle-tab", tab},
    {"help", help},
    {"insert-space", insspace},
    {"insert-string", istring},
    {"kill-to-end-of-line", killtext},
    {"macro-to-key", macrotokey},
    {"meta-prefix", meta},
    {"move-window-down", mvdnwind},
    {"move-window-up", mvupwind},
    {"newline", newline},
    {"newline-and-indent", indent},
    {"next-line", forwline},
    {"next-page", forwpage},
    {"next-paragraph", gotoeop},
    {"next-window", nextwind},
    {"nop", nullproc},
    {"open-line", openline},
    {"overwrite-string", ovstring},
    {"previous-line", backline},
    {"previous-page", backpage},
    {"previous-paragraph", gotobop},
    {"previous-window", prevwind},
    {"print", writemsg},
    {"quote-character", quote},
    {"redraw-display", reposition},
    {"remove-mark", remmark},
    {"resize-window", resize},
    {"restore-window", restwnd},
    {"save-window", savewnd},
    {"scroll-next-down", nextdown},
    {"scroll-next-up", nextup},
    {"set-mark", setmark},
    {"shrink-window", shrinkwind},
    {"split-current-window", splitwind},
    {"transpose-characters", twiddle},
    {"trim-region", trim},
    {"unbind-key", unbindkey},
    {"universal-argument", unarg},
    {"update-screen", upscreen},
    {"write-message", writemsg},
    {"", nullptr},
};

const int numfunc = static_cast<int>(sizeof names / sizeof names[0]) - 1;

int binary(const char* key, const char* (*accessor)(int), int count, int maxlen) {
  int low = 0;
  int high = count - 1;
  while (low <= high) {
    int mid = low + (high - low) / 2;
    int cmp = std::strncmp(key, accessor(mid), maxlen);
    if (cmp == 0) return mid;
    if (cmp < 0)
      high = mid - 1;
    else
      low = mid + 1;
  }
  return -1;
}

const char* namval(int index) { return names[index].name; }

CommandFunction fncmatch(const char* name) {
  if (name == nullptr) return nullptr;
  int index = binary(name, namval, numfunc, 128);
  return index < 0 ? nullptr : names[index].function;
}
