#pragma once

#include <cstddef>

#include "base/buffer_status.h"

namespace tarnlow {

// The memory under a HugeArray. Large blocks come from 2 MiB-aligned anonymous
// memory advised for transparent huge pages and grow by remapping: page faults,
// not copying, dominate the cost of filling a gigabyte otherwise.
class ByteBuffer {
 public:
  ByteBuffer() = default;
  ByteBuffer(const ByteBuffer&) = delete;
  ByteBuffer& operator=(const ByteBuffer&) = delete;
  ByteBuffer(ByteBuffer&& other) noexcept;
  ByteBuffer& operator=(ByteBuffer&& other) noexcept;
  ~ByteBuffer();

  std::size_t capacity() const { return capacity_; }
  char* data() { return data_; }
  const char* data() const { return data_; }

  // Makes room for `capacity` bytes; the first `in_use` go along when the block
  // moves. The capacity never shrinks, and nothing changes when there is no memory.
  [[nodiscard]] BufferStatus reserve(std::size_t capacity, std::size_t in_use);

 private:
  void release();

  char* data_ = nullptr;
  std::size_t capacity_ = 0;
  bool mapped_ = false;  // data_ came from mmap rather than malloc
};

}  // namespace tarnlow
