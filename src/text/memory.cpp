#include "text/memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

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

// Packed blocks: lines read from files are carved one after another out of large arenas,
// without a heap header each. An arena counts its live blocks and goes back to the heap
// when the last one is released; a block cannot be reused on its own, so what an edit
// frees stays taken until its arena empties (at most what the reading took). Under the
// address sanitizer every block is a heap block of its own, so that it stays checked.
#if defined(__SANITIZE_ADDRESS__)
#define QUILL_PLAIN_BLOCKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILL_PLAIN_BLOCKS 1
#endif
#endif

#ifndef QUILL_PLAIN_BLOCKS
namespace {

constexpr std::size_t ARENA = std::size_t{2} << 20;
constexpr std::size_t PACK_MAX = 4096;  // larger blocks are heap blocks of their own
constexpr std::size_t PACK_ALIGN = alignof(Line);  // lines are the only packed blocks

struct Arena {
  char* base;
  long live;  // blocks handed out and not yet released
};

Arena* arenas = nullptr;  // sorted by base
int narenas = 0;
int arena_room = 0;
int current = -1;  // the arena blocks are carved from
char* carve = nullptr;
char* carve_end = nullptr;

// The arena holding p, or -1.
int arena_of(const void* p) {
  auto at = reinterpret_cast<std::uintptr_t>(p);
  int lo = 0, hi = narenas - 1;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    auto base = reinterpret_cast<std::uintptr_t>(arenas[mid].base);
    if (at < base)
      hi = mid - 1;
    else if (at >= base + ARENA)
      lo = mid + 1;
    else
      return mid;
  }
  return -1;
}

bool new_arena() {
  if (narenas == arena_room) {
    int more = arena_room == 0 ? 64 : arena_room * 2;
    auto* bigger = static_cast<Arena*>(std::realloc(arenas, sizeof(Arena) * static_cast<std::size_t>(more)));
    if (bigger == nullptr) return false;
    arenas = bigger;
    arena_room = more;
  }
  // Aligned to the size of a huge page, which the system may then use: a file read in
  // takes a fraction of the page faults.
  auto* base = static_cast<char*>(std::aligned_alloc(ARENA, ARENA));
  if (base == nullptr) return false;
  madvise(base, ARENA, MADV_HUGEPAGE);
  int at = 0;
  while (at < narenas && arenas[at].base < base) ++at;
  std::memmove(arenas + at + 1, arenas + at, sizeof(Arena) * static_cast<std::size_t>(narenas - at));
  arenas[at] = Arena{base, 0};
  ++narenas;
  current = at;
  carve = base;
  carve_end = base + ARENA;
  return true;
}

void release_packed(int i) {
  if (--arenas[i].live > 0) return;
  if (i == current) {  // empty again: carve it from the start
    carve = arenas[i].base;
    return;
  }
  std::free(arenas[i].base);
  std::memmove(arenas + i, arenas + i + 1, sizeof(Arena) * static_cast<std::size_t>(narenas - i - 1));
  --narenas;
  if (current > i) --current;
}

}  // namespace
#endif

void* room(std::size_t size) { return request_with_reclaim(nullptr, size); }

void* room_packed(std::size_t size) {
#ifdef QUILL_PLAIN_BLOCKS
  return room(size);
#else
  size = (size + PACK_ALIGN - 1) / PACK_ALIGN * PACK_ALIGN;
  if (size > PACK_MAX) return room(size);
  for (;;) {
    if (!injected_failure() && (static_cast<std::size_t>(carve_end - carve) >= size || new_arena())) {
      void* block = carve;
      carve += size;
      ++arenas[current].live;
      return block;
    }
    if (!reclaim_one()) return nullptr;
  }
#endif
}

void* reroom(void* block, std::size_t size) {
#ifndef QUILL_PLAIN_BLOCKS
  int i = block != nullptr ? arena_of(block) : -1;
  if (i >= 0) {
    // A packed block's own size is not kept: copy what the arena holds from it on.
    void* moved = request_with_reclaim(nullptr, size);
    if (moved == nullptr) return nullptr;
    std::size_t avail = static_cast<std::size_t>(arenas[i].base + ARENA - static_cast<char*>(block));
    std::memcpy(moved, block, size < avail ? size : avail);
    release_packed(i);
    return moved;
  }
#endif
  return request_with_reclaim(block, size);
}

void release(void* block) {
#ifndef QUILL_PLAIN_BLOCKS
  if (narenas > 0) {
    int i = arena_of(block);
    if (i >= 0) {
      release_packed(i);
      return;
    }
  }
#endif
  std::free(block);
}

void* heap_take(std::size_t size) { return heap_request(nullptr, size); }

void inject_alloc_failures(long fail_count, long after) {
  fail_left = fail_count;
  fail_skip = after;
}

char* copystr(const char* s) {
  std::size_t len = std::strlen(s);
  auto* copy = static_cast<char*>(room(len + 1));
  if (copy != nullptr) std::memcpy(copy, s, len + 1);
  return copy;
}
