// Fresh memory from the system without a stall: faulting a block in at once, and huge
// pages only while the system has them free.
#pragma once
#include <cstddef>
#include <string_view>

// The huge pages (2 MiB blocks) free in a text in the form of /proc/buddyinfo: each line
// counts the free blocks of every order from 4 KiB up, and an order of 9 or more holds
// whole huge pages.
long huge_pages_in(std::string_view buddyinfo);
// The same for the running system; 0 when it does not say.
long huge_pages_free();

// Faults in the pages of a fresh block of `size` bytes at `base` (aligned to a huge page
// when `huge`), so that filling it costs no fault a page. With `huge` the block asks for
// huge pages first, and the answer is false when that took longer than its small pages
// would have: they had to be made first (by compacting memory, or by a virtual
// machine's host), and the caller should stop asking. It asks only while enough are free.
bool prefault(void* base, std::size_t size, bool huge);
