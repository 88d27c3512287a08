#include "base/huge_pages.h"

#include <sys/mman.h>

namespace tarnlow {

// The advice must come before the first touch, because the kernel picks the page
// size when a page is first faulted in; a kernel that declines the advice still
// hands out ordinary pages.
char* map_huge_pages(std::size_t length) {
  const std::size_t span = length + kHugePageBytes;
  void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto raw_start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t start = (raw_start + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
  const std::size_t head = start - raw_start;
  const std::size_t tail = span - head - length;
  if (head > 0) munmap(raw, head);
  if (tail > 0) munmap(reinterpret_cast<void*>(start + length), tail);
  madvise(reinterpret_cast<void*>(start), length, MADV_HUGEPAGE);
  return reinterpret_cast<char*>(start);
}

void unmap_huge_pages(void* start, std::size_t length) { munmap(start, length); }

void advise_huge_pages(void* block, std::size_t length) {
  const auto block_start = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t start = (block_start + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
  const std::uintptr_t end = (block_start + length) / kHugePageBytes * kHugePageBytes;
  if (start < end) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

}  // namespace tarnlow
