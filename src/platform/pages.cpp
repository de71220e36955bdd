#include "platform/pages.h"

#include <sys/mman.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14; older systems refuse it and fault as they go
#endif

namespace {
constexpr int HUGE_ORDER = 9;  // 2^9 pages of 4 KiB
// About what faulting in a megabyte of small pages costs: a huge page that takes longer
// was not free.
constexpr long HUGE_STALL_US_PER_MB = 400;

// The next word of `text` after `*at`, moving *at past it; empty at the end.
std::string_view next_word(std::string_view text, std::size_t* at) {
  std::size_t start = text.find_first_not_of(" \t", *at);
  if (start == std::string_view::npos) return *at = text.size(), std::string_view{};
  std::size_t end = text.find_first_of(" \t", start);
  if (end == std::string_view::npos) end = text.size();
  *at = end;
  return text.substr(start, end - start);
}

// The huge pages a line "Node 0, zone Normal 2 1 41 ..." counts free.
long huge_pages_of_zone(std::string_view line) {
  std::size_t at = 0;
  while (at < line.size() && next_word(line, &at) != "zone") {
  }
  next_word(line, &at);  // its name
  long pages = 0;
  int order = 0;
  for (std::string_view word; !(word = next_word(line, &at)).empty(); ++order) {
    long count = 0;
    for (char c : word) {
      if (c < '0' || c > '9' || count > (1L << 40)) return pages;  // not a count
      count = count * 10 + (c - '0');
    }
    if (order >= HUGE_ORDER && order < HUGE_ORDER + 20) pages += count << (order - HUGE_ORDER);
  }
  return pages;
}

}  // namespace

long huge_pages_in(std::string_view buddyinfo) {
  long pages = 0;
  for (std::size_t start = 0; start < buddyinfo.size();) {
    std::size_t end = buddyinfo.find('\n', start);
    if (end == std::string_view::npos) end = buddyinfo.size();
    pages += huge_pages_of_zone(buddyinfo.substr(start, end - start));
    start = end + 1;
  }
  return pages;
}

long huge_pages_free() {
  std::FILE* fp = std::fopen("/proc/buddyinfo", "r");
  if (fp == nullptr) return 0;
  char text[4096];
  std::size_t n = std::fread(text, 1, sizeof text, fp);
  std::fclose(fp);
  return huge_pages_in(std::string_view(text, n));
}

bool prefault(void* base, std::size_t size, bool huge) {
  if (!huge) {
    madvise(base, size, MADV_POPULATE_WRITE);
    return true;
  }
  auto start = std::chrono::steady_clock::now();
  madvise(base, size, MADV_HUGEPAGE);
  madvise(base, size, MADV_POPULATE_WRITE);
  // A huge page at hand costs a tenth of its small pages; one that must first be made,
  // by the kernel compacting memory or by a virtual machine's host backing it, costs
  // more than all of them, and the next ones would too.
  auto spent = std::chrono::steady_clock::now() - start;
  return spent < std::chrono::microseconds(HUGE_STALL_US_PER_MB * static_cast<long>(size >> 20));
}
