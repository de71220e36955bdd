// The table of named commands and the halving search over sorted name tables.
#include <cstring>

#include "commands/motion.h"
#include "core/editor.h"
#include "display/display.h"
#include "keys/bindings.h"
#include "text/line.h"

// Strictly ascending byte order of the names: fncmatch halves over it.
const NamedCommand names[] = {
    {"abort-command", ctrlg},
    {"backward-character", backchar},
    {"beginning-of-file", gotobob},
    {"beginning-of-line", gotobol},
    {"ctlx-prefix", cex},
    {"end-of-file", gotoeob},
    {"end-of-line", gotoeol},
    {"exchange-point-and-mark", swapmark},
    {"exit-quill", quit},
    {"forward-character", forwchar},
    {"goto-line", gotoline},
    {"goto-mark", gotomark},
    {"insert-space", insspace},
    {"meta-prefix", meta},
    {"next-line", forwline},
    {"next-page", forwpage},
    {"next-paragraph", gotoeop},
    {"nop", nullproc},
    {"previous-line", backline},
    {"previous-page", backpage},
    {"previous-paragraph", gotobop},
    {"remove-mark", remmark},
    {"set-mark", setmark},
    {"universal-argument", unarg},
    {"update-screen", upscreen},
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
