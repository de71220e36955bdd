#include "text/memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/pages.h"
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
    if (undo_forget_oldest(bp)) return true;
    bp->last_access = 0;  // passed over until it is made current again
  }
}

void* request_with_reclaim(void* block, std::size_t size) {
  for (;;) {
    if (void* got = heap_request(block, size)) return got;
    if (!reclaim_one()) return nullptr;
  }
}

}  // namespace

// Packed blocks: lines read from files and undo records are carved one after another out
// of large arenas, without a heap header each; lines and records have arenas of their
// own. An arena counts its live blocks and goes back to the heap when the last one is
// released. A released line keeps its extent in its head, so that a line that must grow
// can take its room (room_spare) instead of a fresh heap block: a replacement through the
// whole file would otherwise keep both the read lines and their grown copies. Under the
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
// Blocks lie back to back, so that an arena can be walked from one block to the next.
static_assert(alignof(Line) == 1 && alignof(UndoRecord) == 1);

struct Arena {
  char* base;
  char* end;  // where its carving stopped
  long live;  // blocks handed out and not yet released
};

struct Packs {
  bool lines;  // its blocks are lines, whose released room is kept for reuse
  Arena* arenas = nullptr;  // sorted by base
  int narenas = 0;
  int arena_room = 0;
  int current = -1;  // the arena blocks are carved from
  char* carve = nullptr;
  char* carve_end = nullptr;
};

Packs line_packs{true};
Packs undo_packs{false};

// Line arenas that a file being read will fill: faulted in whole when made, which costs
// less than their pages faulted one by one, and with huge pages while the system has
// them free and they come at once (see prefault).
bool prefaulting = false;
long huge_pages_to_take = 0;
int arenas_of_the_reading = 0;

// Released line blocks by their extent, linked through their heads, and which extents
// have any.
Line* spare[PACK_MAX + 1];
constexpr std::size_t SPARE_WORDS = (PACK_MAX + 64) / 64;
uint64_t spare_kept[SPARE_WORDS];

std::size_t extent(const Line* lp) { return sizeof(Line) + static_cast<std::size_t>(lp->size); }

void add_spare(Line* lp) {
  std::size_t n = extent(lp);
  Line*& head = spare[n];
  spare_kept[n / 64] |= uint64_t{1} << (n % 64);
  lp->prev = nullptr;
  lp->next = head;
  if (head != nullptr) head->prev = lp;
  head = lp;
}

void remove_spare(Line* lp) {
  if (lp->next != nullptr) lp->next->prev = lp->prev;
  if (lp->prev != nullptr) {
    lp->prev->next = lp->next;
    return;
  }
  std::size_t n = extent(lp);
  spare[n] = lp->next;
  if (spare[n] == nullptr) spare_kept[n / 64] &= ~(uint64_t{1} << (n % 64));
}

// The arena holding p, or -1.
int arena_of(const Packs& pk, const void* p) {
  auto at = reinterpret_cast<std::uintptr_t>(p);
  int lo = 0, hi = pk.narenas - 1;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    auto base = reinterpret_cast<std::uintptr_t>(pk.arenas[mid].base);
    if (at < base)
      hi = mid - 1;
    else if (at >= base + ARENA)
      lo = mid + 1;
    else
      return mid;
  }
  return -1;
}

bool new_arena(Packs& pk) {
  if (pk.narenas == pk.arena_room) {
    int more = pk.arena_room == 0 ? 64 : pk.arena_room * 2;
    auto* bigger = static_cast<Arena*>(std::realloc(pk.arenas, sizeof(Arena) * static_cast<std::size_t>(more)));
    if (bigger == nullptr) return false;
    pk.arenas = bigger;
    pk.arena_room = more;
  }
  // Aligned to the size of a huge page. Undo records come a few at a time: a huge page
  // would make the first cost 2 MB.
  auto* base = static_cast<char*>(std::aligned_alloc(ARENA, ARENA));
  if (base == nullptr) return false;
  if (!pk.lines) {
    madvise(base, ARENA, MADV_NOHUGEPAGE);
  } else if (prefaulting && arenas_of_the_reading++ > 0) {
    // Not the first: a file of a few long lines fills only a corner of one arena.
    bool quick = prefault(base, ARENA, huge_pages_to_take > 0);
    huge_pages_to_take = quick ? huge_pages_to_take - 1 : 0;
  }
  if (pk.current >= 0) pk.arenas[pk.current].end = pk.carve;
  int at = 0;
  while (at < pk.narenas && pk.arenas[at].base < base) ++at;
  std::memmove(pk.arenas + at + 1, pk.arenas + at, sizeof(Arena) * static_cast<std::size_t>(pk.narenas - at));
  pk.arenas[at] = Arena{base, base, 0};
  ++pk.narenas;
  pk.current = at;
  pk.carve = base;
  pk.carve_end = base + ARENA;
  return true;
}

// Undo records do not reclaim: they must not feed on the memory they are given back to
// make.
void* carve_packed(Packs& pk, std::size_t size, bool reclaim) {
  for (;;) {
    if (!injected_failure() && (static_cast<std::size_t>(pk.carve_end - pk.carve) >= size || new_arena(pk))) {
      void* block = pk.carve;
      pk.carve += size;
      ++pk.arenas[pk.current].live;
      return block;
    }
    if (!reclaim || !reclaim_one()) return nullptr;
  }
}

// An empty arena of lines: its blocks, all released, are no longer spare room.
void forget_spares(const Packs& pk, int i) {
  char* end = i == pk.current ? pk.carve : pk.arenas[i].end;
  for (char* at = pk.arenas[i].base; at < end; at += extent(reinterpret_cast<Line*>(at)))
    remove_spare(reinterpret_cast<Line*>(at));
}

void release_packed(Packs& pk, int i, void* block) {
  if (pk.lines) add_spare(static_cast<Line*>(block));
  if (--pk.arenas[i].live > 0) return;
  if (pk.lines) forget_spares(pk, i);
  if (i == pk.current) {  // empty again: carve it from the start
    pk.carve = pk.arenas[i].base;
    return;
  }
  std::free(pk.arenas[i].base);
  std::memmove(pk.arenas + i, pk.arenas + i + 1, sizeof(Arena) * static_cast<std::size_t>(pk.narenas - i - 1));
  --pk.narenas;
  if (pk.current > i) --pk.current;
}

bool release_if_packed(Packs& pk, void* block) {
  int i = pk.narenas > 0 ? arena_of(pk, block) : -1;
  if (i < 0) return false;
  release_packed(pk, i, block);
  return true;
}

}  // namespace
#endif

void expect_packed_lines(std::size_t bytes) {
#ifndef QUILL_PLAIN_BLOCKS
  // Not for a file of less than an arena, which is read before its faults add up; and
  // half the free huge pages at most, as other programs want them too. Short lines take
  // several times their text, so the arenas are not counted from the file's size.
  prefaulting = bytes >= ARENA;
  huge_pages_to_take = prefaulting ? huge_pages_free() / 2 : 0;
  arenas_of_the_reading = 0;
#else
  (void)bytes;
#endif
}

void* room(std::size_t size) { return request_with_reclaim(nullptr, size); }

void* room_packed(std::size_t size) {
#ifdef QUILL_PLAIN_BLOCKS
  return room(size);
#else
  return size > PACK_MAX ? room(size) : carve_packed(line_packs, size, true);
#endif
}

void* room_spare(std::size_t least, std::size_t* size) {
#ifndef QUILL_PLAIN_BLOCKS
  for (std::size_t word = least / 64; least <= PACK_MAX && word < SPARE_WORDS; ++word) {
    uint64_t bits = spare_kept[word];
    if (word == least / 64) bits &= ~uint64_t{0} << (least % 64);
    if (bits == 0) continue;
    std::size_t n = word * 64 + static_cast<std::size_t>(__builtin_ctzll(bits));
    Line* lp = spare[n];
    remove_spare(lp);
    ++line_packs.arenas[arena_of(line_packs, lp)].live;
    *size = n;
    return lp;
  }
#endif
  (void)least, (void)size;
  return nullptr;
}

void* reroom(void* block, std::size_t size) {
#ifndef QUILL_PLAIN_BLOCKS
  int i = block != nullptr && line_packs.narenas > 0 ? arena_of(line_packs, block) : -1;
  if (i >= 0) {
    void* moved = request_with_reclaim(nullptr, size);
    if (moved == nullptr) return nullptr;
    std::size_t had = extent(static_cast<Line*>(block));
    std::memcpy(moved, block, size < had ? size : had);
    release_packed(line_packs, i, block);
    return moved;
  }
#endif
  return request_with_reclaim(block, size);
}

void release(void* block) {
#ifndef QUILL_PLAIN_BLOCKS
  if (release_if_packed(line_packs, block) || release_if_packed(undo_packs, block)) return;
#endif
  std::free(block);
}

void undo_release(void* block) {
#ifndef QUILL_PLAIN_BLOCKS
  if (release_if_packed(undo_packs, block)) return;
#endif
  std::free(block);
}

void* undo_room(std::size_t size) {
#ifdef QUILL_PLAIN_BLOCKS
  return heap_take(size);
#else
  return size > PACK_MAX ? heap_take(size) : carve_packed(undo_packs, size, false);
#endif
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
