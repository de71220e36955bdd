#include "text/undo.h"

#include <cstddef>
#include <cstring>

#include "commands/motion.h"
#include "core/globals.h"
#include "text/memory.h"

void undo_insert(int kind, long count, int c, const char* text) {
  if (!undoflag || undoing) return;
  UndoRecord* newest = curbp->undo_list;
  if (newest != nullptr && newest->kind == kind) {
    if (kind == UNDO_CMND) return;  // a command that changed nothing leaves no empty group
    if (kind == UNDO_INSC) {
      newest->count += static_cast<int32_t>(count);
      return;
    }
  }
  // The deleted text is kept whole, NUL bytes included: count says how long it is.
  std::size_t textlen = kind == UNDO_DSTR ? static_cast<std::size_t>(count) : 0;
  auto* rp = static_cast<UndoRecord*>(heap_take(offsetof(UndoRecord, data) + textlen + 1));
  if (rp == nullptr) return;  // the change goes ahead without a record
  rp->kind = kind;
  rp->line = getlinenum(curbp, curwp->point_line);
  rp->offset = curwp->point_offset;
  rp->count = static_cast<int32_t>(count);
  if (kind == UNDO_DSTR) {
    if (textlen > 0) std::memcpy(rp->data, text, textlen);
    rp->data[textlen] = '\0';
  } else {
    rp->data[0] = static_cast<char>(c);
  }
  rp->next = curbp->undo_list;
  curbp->undo_list = rp;
  ++curbp->undo_count;
}

void undo_zot(Buffer* bp) {
  for (UndoRecord* rp = bp->undo_list; rp != nullptr;) {
    UndoRecord* next = rp->next;
    release(rp);
    rp = next;
  }
  bp->undo_list = nullptr;
  bp->undo_count = 0;
}

void undo_dump() {
  for (Buffer* bp = bheadp; bp != nullptr; bp = bp->next) undo_zot(bp);
}
