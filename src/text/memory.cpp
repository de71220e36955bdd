#include "text/memory.h"

#include <cstdlib>

#include "text/buffer.h"
#include "text/undo.h"

namespace {

long fail_skip = 0;   // requests still to succeed before the failures begin
long fail_left = 0;   // requests that will fail

bool injected_failure() {
  if (fail_left <= 0) return false;
  if (fail_skip > 0) {
    --fail_skip;
    return false;
  }
  --fail_left;
  return true;
}

// One attempt on the heap; a zero size still asks for a distinct block.
void* heap_request(void* block, std::size_t size) {
  if (injected_failure()) return nullptr;
  if (size == 0) size = 1;
  return block == nullptr ? std::malloc(size) : std::realloc(block, size);
}

// Gives the heap the oldest undo record of the least recently used buffer that still has
// one. FALSE when no buffer has any left.
bool reclaim_one() {
  for (;;) {
    Buffer* bp = getoldb();
    if (bp == nullptr) return false;
    if (bp->undo_list == nullptr) {
      bp->last_access = 0;  // passed over until it is made current again
      continue;
    }
    UndoRecord** link = &bp->undo_list;
    while ((*link)->next != nullptr) link = &(*link)->next;
    std::free(*link);
    *link = nullptr;
    --bp->undo_count;
    return true;
  }
}

void* request_with_reclaim(void* block, std::size_t size) {
  for (;;) {
    if (void* got = heap_request(block, size)) return got;
    if (!reclaim_one()) return nullptr;
  }
}

}  // namespace

void* room(std::size_t size) { return request_with_reclaim(nullptr, size); }

void* reroom(void* block, std::size_t size) { return request_with_reclaim(block, size); }

void release(void* block) { std::free(block); }

void* heap_take(std::size_t size) { return heap_request(nullptr, size); }

void inject_alloc_failures(long fail_count, long after) {
  fail_left = fail_count;
  fail_skip = after;
}
