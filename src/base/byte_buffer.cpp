#include "base/byte_buffer.h"

#include <sys/mman.h>

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

#include "base/huge_pages.h"

namespace tarnlow {
namespace {

constexpr auto kHugePage = static_cast<std::int64_t>(kHugePageBytes);
// Far beyond any address space. Refusing larger requests up front keeps the
// capacity arithmetic from overflowing.
constexpr std::int64_t kLargestCapacity = std::int64_t{1} << 56;

std::int64_t mapping_length(std::int64_t capacity) {
  return static_cast<std::int64_t>(huge_page_length(static_cast<std::size_t>(capacity)));
}

std::int64_t size_of(std::string_view bytes) { return static_cast<std::int64_t>(bytes.size()); }

// Growing or shifting the buffer would pull the bytes from under a view into it,
// so such a view is copied aside first.
std::string_view outside(std::string_view bytes, std::string_view content, std::string& storage) {
  const std::less<const char*> before;
  const bool inside = !bytes.empty() && !content.empty() && !before(bytes.data(), content.data()) &&
                      before(bytes.data(), content.data() + content.size());
  if (!inside) return bytes;
  storage.assign(bytes);
  return storage;
}

}  // namespace

ByteBuffer::ByteBuffer(std::string_view bytes) { static_cast<void>(append(bytes)); }

ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      length_(std::exchange(other.length_, 0)),
      capacity_(std::exchange(other.capacity_, 0)),
      mapped_(std::exchange(other.mapped_, false)) {}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept {
  if (this != &other) {
    release();
    data_ = std::exchange(other.data_, nullptr);
    length_ = std::exchange(other.length_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    mapped_ = std::exchange(other.mapped_, false);
  }
  return *this;
}

ByteBuffer::~ByteBuffer() { release(); }

void ByteBuffer::release() {
  if (mapped_) {
    unmap_huge_pages(data_, static_cast<std::size_t>(mapping_length(capacity_)));
  } else {
    std::free(data_);
  }
  data_ = nullptr;
  length_ = 0;
  capacity_ = 0;
  mapped_ = false;
}

BufferStatus ByteBuffer::grow_to(std::int64_t new_capacity) {
  if (new_capacity < kHugePage) {
    void* grown = std::realloc(data_, static_cast<std::size_t>(new_capacity));
    if (grown == nullptr) return BufferStatus::out_of_memory;
    data_ = static_cast<char*>(grown);
  } else if (!mapped_) {
    char* block = map_huge_pages(static_cast<std::size_t>(mapping_length(new_capacity)));
    if (block == nullptr) return BufferStatus::out_of_memory;
    if (length_ > 0) std::memcpy(block, data_, static_cast<std::size_t>(length_));
    std::free(data_);
    data_ = block;
    mapped_ = true;
  } else if (mapping_length(new_capacity) > mapping_length(capacity_)) {
    char* block = map_huge_pages(static_cast<std::size_t>(mapping_length(new_capacity)));
    if (block == nullptr) return BufferStatus::out_of_memory;
    // Moving the old pages onto the head of the new block remaps them instead of
    // copying them, and keeps the block aligned where a plain mremap might not.
    const auto old_length = static_cast<std::size_t>(mapping_length(capacity_));
    if (mremap(data_, old_length, old_length, MREMAP_MAYMOVE | MREMAP_FIXED, block) == MAP_FAILED) {
      std::memcpy(block, data_, static_cast<std::size_t>(length_));
      munmap(data_, old_length);
    }
    data_ = block;
  }
  capacity_ = new_capacity;
  return BufferStatus::ok;
}

BufferStatus ByteBuffer::reserve(std::int64_t capacity) {
  if (capacity <= capacity_) return BufferStatus::ok;
  if (capacity > kLargestCapacity) return BufferStatus::out_of_memory;
  return grow_to(capacity <= kFirstCapacity ? kFirstCapacity : capacity + kGrowthStep);
}

BufferStatus ByteBuffer::grow_and_resize(std::int64_t length) {
  assert(length >= 0);
  if (reserve(length) != BufferStatus::ok) return BufferStatus::out_of_memory;
  length_ = length;
  return BufferStatus::ok;
}

BufferStatus ByteBuffer::append(std::string_view bytes) {
  std::string storage;
  bytes = outside(bytes, view(), storage);
  const std::int64_t old_length = length_;
  if (resize(old_length + size_of(bytes)) != BufferStatus::ok) return BufferStatus::out_of_memory;
  if (!bytes.empty()) std::memcpy(data_ + old_length, bytes.data(), bytes.size());
  return BufferStatus::ok;
}

}  // namespace tarnlow
