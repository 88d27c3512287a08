#pragma once

#include <cstddef>
#include <cstdint>

namespace tarnlow {

inline constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

// The length rounded up to whole huge pages.
constexpr std::size_t huge_page_length(std::size_t length) {
  return (length + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
}

// Anonymous memory of `length` bytes (a multiple of kHugePageBytes) that starts on
// a huge-page boundary and is advised for transparent huge pages; nullptr when the
// system has none to give. On these machines page faults, not copying, dominate
// the cost of filling a large block: 2 MiB pages make them 512 times fewer.
char* map_huge_pages(std::size_t length);
void unmap_huge_pages(void* start, std::size_t length);

// Advises the whole huge pages inside a block not yet touched (from malloc, say)
// for transparent huge pages, so that filling it takes 512 times fewer faults;
// the block stays the allocator's to resize and free.
void advise_huge_pages(void* block, std::size_t length);

}  // namespace tarnlow
