// The allocator for editor data: gives back the oldest undo records of the least
// recently used buffer when the heap is exhausted.
#pragma once
#include <cstddef>

void* room(std::size_t size);
void* reroom(void* block, std::size_t size);
// A block packed with others, for the many small lines of a file being read; freed with
// release like any other.
void* room_packed(std::size_t size);
void release(void* block);  // returns a block from room/reroom to the heap
// Duplicates a string into memory from room(); null when memory is exhausted.
char* copystr(const char* s);

// One plain heap request, without reclaim: for the undo records themselves, which must
// not feed on the memory they are given back to make.
void* heap_take(std::size_t size);

// Test seam: after `after` more heap requests have succeeded, the next `fail_count`
// requests fail as if the heap were exhausted. A count of 0 switches the seam off.
void inject_alloc_failures(long fail_count, long after = 0);
