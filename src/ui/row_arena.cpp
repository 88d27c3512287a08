/*
 * Hands out runs of bytes from blocks of the huge-page allocator and names each run by a Location
 * that packs the block's index with the offset inside it. allocate fills the last block or opens a
 * larger one, at decodes a Location back into a pointer, and clear or destruction frees every
 * block, which voids all earlier Locations.
 */
#include "ui/row_arena.h"

#include <algorithm>
#include <utility>

#include "base/huge_pages.h"

namespace tarnlow {
namespace {

// A small table (one page of rows) stays in one small block; a large one grows by
// blocks of whole huge pages.
constexpr std::size_t kFirstBlockBytes = 16 << 10;
constexpr std::size_t kLargestGrowthBytes = 8 << 20;
// Offset 100 in block 2 is (2 << 40) | 100; at() splits it back the same way.
constexpr int kOffsetBits = 40;

HugePageAllocator<char> allocator;

}  // namespace

RowArena::RowArena(RowArena&& other) noexcept : blocks_(std::exchange(other.blocks_, {})) {}

RowArena& RowArena::operator=(RowArena&& other) noexcept {
  if (this != &other) {
    release_blocks();
    blocks_ = std::exchange(other.blocks_, {});
  }
  return *this;
}

RowArena::~RowArena() { release_blocks(); }

void RowArena::release_blocks() {
  for (const Block& block : blocks_) allocator.deallocate(block.data, block.capacity);
  blocks_.clear();
}

RowArena::Location RowArena::allocate(std::size_t size, char*& bytes) {
  if (blocks_.empty() || blocks_.back().capacity - blocks_.back().used < size) {
    // Blocks double from 16 KiB up to 8 MiB, or match a larger request, so a run never spans two
    // blocks; the rest of a block too small for the request stays unused.
    const std::size_t grown = blocks_.empty() ? kFirstBlockBytes
                                              : std::min(blocks_.back().capacity * 2, kLargestGrowthBytes);
    std::size_t capacity = std::max(grown, size);
    if (capacity >= kHugePageBytes) capacity = huge_page_length(capacity);
    blocks_.push_back({allocator.allocate(capacity), capacity, 0});
  }
  Block& block = blocks_.back();
  const Location location = (Location{blocks_.size() - 1} << kOffsetBits) | block.used;
  bytes = block.data + block.used;
  block.used += size;
  return location;
}

const char* RowArena::at(Location location) const {
  const Block& block = blocks_[location >> kOffsetBits];
  return block.data + (location & ((Location{1} << kOffsetBits) - 1));
}

void RowArena::clear() { release_blocks(); }

}  // namespace tarnlow
