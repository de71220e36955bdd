/*
 * Holds the shared listener table, all entries null at start.
 */
#include "text/textlog.h"

TextLog text_log{};

void mark_unchanged(Buffer* bp) {
  bp->flags &= ~BUF_CHANGED;
  // The listener sees the flag already clear.
  if (text_log.unchanged != nullptr) text_log.unchanged(bp);
}
