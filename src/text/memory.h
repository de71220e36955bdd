// The allocator for editor data: gives back the oldest undo records of the least
// recently used buffer when the heap is exhausted.
#pragma once
#include <cstddef>

void* room(std::size_t size);
void* reroom(void* block, std::size_t size);
// A block packed with others, for the many small lines of a file being read; freed with
// release like any other.
void* room_packed(std::size_t size);
void release(void* block);
// A file of `bytes` is being read into packed lines (0 when the reading has ended): the
// arenas made meanwhile are faulted in ahead.
void expect_packed_lines(std::size_t bytes);  // returns a block from room/reroom to the heap
// Duplicates a string into memory from room(); null when memory is exhausted.
char* copystr(const char* s);
// The smallest room of a released packed line of at least `least` bytes (its size in
// *size), to be used as a line again; null when there is none.
void* room_spare(std::size_t least, std::size_t* size);

// One plain heap request, without reclaim: for the undo records themselves, which must
// not feed on the memory they are given back to make.
void* heap_take(std::size_t size);
// Like heap_take, but packed with other undo records (a replacement through a file
// leaves millions of small ones); freed with release.
void* undo_room(std::size_t size);
void undo_release(void* block);  // release for a block of undo_room: its arenas alone are searched

// Test seam: after `after` more heap requests have succeeded, the next `fail_count`
// requests fail as if the heap were exhausted. A count of 0 switches the seam off.
void inject_alloc_failures(long fail_count, long after = 0);
