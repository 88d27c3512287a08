#pragma once

#include <cstddef>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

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
    return bytes_.reserve(static_cast<std::int64_t>(count * sizeof(T)));
  }

  [[nodiscard]] BufferStatus push_back(T value) {
    if ((size_ + 1) * sizeof(T) > static_cast<std::size_t>(bytes_.capacity()) &&
        reserve(2 * size_ + 1) != BufferStatus::ok) {
      return BufferStatus::out_of_memory;
    }
    return place(&value, 1);
  }

  [[nodiscard]] BufferStatus append(const HugeArray& other) {
    if (reserve(size_ + other.size_) != BufferStatus::ok) return BufferStatus::out_of_memory;
    return place(other.data(), other.size_);
  }

  void pop_back() { resize_to(size_ - 1); }
  void clear() { resize_to(0); }

 private:
  // Beyond this the size in bytes would overflow.
  static constexpr std::size_t kMostValues =
      static_cast<std::size_t>(std::numeric_limits<std::int64_t>::max()) / sizeof(T);

  const T* data() const { return reinterpret_cast<const T*>(bytes_.data()); }
  T* data() { return reinterpret_cast<T*>(bytes_.data()); }

  // The buffer's length always covers the elements: a buffer that moves to a larger
  // block takes only that many bytes along.
  void resize_to(std::size_t count) {
    static_cast<void>(bytes_.resize(static_cast<std::int64_t>(count * sizeof(T))));  // shrinking cannot fail
    size_ = count;
  }
  BufferStatus place(const T* values, std::size_t count) {
    const std::size_t old_size = size_;
    if (bytes_.resize(static_cast<std::int64_t>((size_ + count) * sizeof(T))) != BufferStatus::ok) {
      return BufferStatus::out_of_memory;
    }
    if (count > 0) std::memcpy(bytes_.data() + old_size * sizeof(T), values, count * sizeof(T));
    size_ = old_size + count;
    return BufferStatus::ok;
  }

  ByteBuffer bytes_;
  std::size_t size_ = 0;
};

}  // namespace tarnlow
