// The allocator for editor data: gives back the oldest undo records of the least
// recently used buffer when the heap is exhausted.
#pragma once
#include <cstddef>

void* room(std::size_t size);
void* reroom(void* block, std::size_t size);
void release(void* block);  // returns a block from room/reroom to the heap

// Test seam: when set, the next `fail_count` heap requests fail as if exhausted.
void inject_alloc_failures(long fail_count);
