#include "base/byte_buffer.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <utility>

#include "base/huge_pages.h"

namespace tarnlow {
namespace {

// Far beyond any address space. Refusing larger requests up front keeps the
// capacity arithmetic from overflowing.
constexpr std::size_t kLargestCapacity = std::size_t{1} << 56;

}  // namespace

ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      capacity_(std::exchange(other.capacity_, 0)),
      mapped_(std::exchange(other.mapped_, false)) {}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept {
  if (this != &other) {
    release();
    data_ = std::exchange(other.data_, nullptr);
    capacity_ = std::exchange(other.capacity_, 0);
    mapped_ = std::exchange(other.mapped_, false);
  }
  return *this;
}

ByteBuffer::~ByteBuffer() { release(); }

void ByteBuffer::release() {
  if (mapped_) {
    unmap_huge_pages(data_, huge_page_length(capacity_));
  } else {
    std::free(data_);
  }
  data_ = nullptr;
  capacity_ = 0;
  mapped_ = false;
}

BufferStatus ByteBuffer::reserve(std::size_t capacity, std::size_t in_use) {
  if (capacity <= capacity_) return BufferStatus::ok;
  if (capacity > kLargestCapacity) return BufferStatus::out_of_memory;
  if (capacity < kHugePageBytes) {
    void* grown = std::realloc(data_, capacity);
    if (grown == nullptr) return BufferStatus::out_of_memory;
    data_ = static_cast<char*>(grown);
  } else if (!mapped_) {
    char* block = map_huge_pages(huge_page_length(capacity));
    if (block == nullptr) return BufferStatus::out_of_memory;
    if (in_use > 0) std::memcpy(block, data_, in_use);
    std::free(data_);
    data_ = block;
    mapped_ = true;
  } else if (huge_page_length(capacity) > huge_page_length(capacity_)) {
    char* block = map_huge_pages(huge_page_length(capacity));
    if (block == nullptr) return BufferStatus::out_of_memory;
    // Moving the old pages onto the head of the new block remaps them instead of
    // copying them, and keeps the block aligned where a plain mremap might not.
    const std::size_t old_length = huge_page_length(capacity_);
    if (mremap(data_, old_length, old_length, MREMAP_MAYMOVE | MREMAP_FIXED, block) == MAP_FAILED) {
      std::memcpy(block, data_, in_use);
      munmap(data_, old_length);
    }
    data_ = block;
  }
  capacity_ = capacity;
  return BufferStatus::ok;
}

}  // namespace tarnlow
