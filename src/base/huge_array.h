#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

#include "base/buffer_status.h"
#include "base/byte_buffer.h"

namespace tarnlow {

// A growable array of plain values for the large tables of a big file (ten
// million line offsets, say). It lives in a ByteBuffer, so large arrays sit on
// huge pages and grow by remapping, and it says when memory runs out instead of
// throwing: the background load must be able to report that, not end the program.
template <typename T>
class HugeArray {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  HugeArray() = default;
  HugeArray(HugeArray&& other) noexcept : bytes_(std::move(other.bytes_)), size_(std::exchange(other.size_, 0)) {}
  HugeArray& operator=(HugeArray&& other) noexcept {
    bytes_ = std::move(other.bytes_);
    size_ = std::exchange(other.size_, 0);
    return *this;
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const T& operator[](std::size_t index) const { return data()[index]; }
  T& operator[](std::size_t index) { return data()[index]; }
  const T& back() const { return data()[size_ - 1]; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + size_; }
  T* begin() { return data(); }
  T* end() { return data() + size_; }

  [[nodiscard]] BufferStatus reserve(std::size_t count) {
    if (count > kMostValues) return BufferStatus::out_of_memory;
    return bytes_.reserve(count * sizeof(T), size_ * sizeof(T));
  }

  [[nodiscard]] BufferStatus push_back(T value) {
    if (size_ == capacity() && reserve(2 * size_ + 1) != BufferStatus::ok) return BufferStatus::out_of_memory;
    place(&value, 1);
    return BufferStatus::ok;
  }

  [[nodiscard]] BufferStatus append(const HugeArray& other) { return append(other.data(), other.size_); }

  [[nodiscard]] BufferStatus append(const T* values, std::size_t count) {
    if (reserve(size_ + count) != BufferStatus::ok) return BufferStatus::out_of_memory;
    place(values, count);
    return BufferStatus::ok;
  }

  void pop_back() { --size_; }
  void clear() { size_ = 0; }

 private:
  // Beyond this the size in bytes would overflow.
  static constexpr std::size_t kMostValues =
      static_cast<std::size_t>(std::numeric_limits<std::int64_t>::max()) / sizeof(T);

  std::size_t capacity() const { return bytes_.capacity() / sizeof(T); }
  const T* data() const { return reinterpret_cast<const T*>(bytes_.data()); }
  T* data() { return reinterpret_cast<T*>(bytes_.data()); }

  // The room has been reserved.
  void place(const T* values, std::size_t count) {
    if (count > 0) std::memcpy(bytes_.data() + size_ * sizeof(T), values, count * sizeof(T));
    size_ += count;
  }

  ByteBuffer bytes_;
  std::size_t size_ = 0;
};

}  // namespace tarnlow
