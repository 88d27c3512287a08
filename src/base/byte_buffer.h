#pragma once

#include <cstdint>
#include <string_view>

namespace tarnlow {

enum class BufferStatus { ok, out_of_memory };

// A growable run of bytes for the large tables of a big file. Large blocks come
// from 2 MiB-aligned anonymous memory advised for transparent huge pages: page
// faults, not copying, dominate the cost of filling a gigabyte otherwise.
class ByteBuffer {
 public:
  static constexpr std::int64_t kFirstCapacity = 10240;
  static constexpr std::int64_t kGrowthStep = 10240;

  ByteBuffer() = default;
  // Stays empty when there is no memory for the bytes.
  explicit ByteBuffer(std::string_view bytes);
  ByteBuffer(const ByteBuffer&) = delete;
  ByteBuffer& operator=(const ByteBuffer&) = delete;
  ByteBuffer(ByteBuffer&& other) noexcept;
  ByteBuffer& operator=(ByteBuffer&& other) noexcept;
  ~ByteBuffer();

  void clear() { length_ = 0; }
  std::int64_t length() const { return length_; }
  std::int64_t capacity() const { return capacity_; }
  std::string_view view() const { return {data_, static_cast<std::size_t>(length_)}; }
  char* data() { return data_; }
  const char* data() const { return data_; }

  // Makes room for at least `capacity` bytes: 10240 bytes for a small request,
  // otherwise the request plus 10240. The capacity never shrinks.
  [[nodiscard]] BufferStatus reserve(std::int64_t capacity);
  // Sets the length, growing when needed; new bytes are unspecified. Shrinking
  // always succeeds.
  [[nodiscard]] BufferStatus resize(std::int64_t length) {
    if (length < 0 || length > capacity_) return grow_and_resize(length);
    length_ = length;
    return BufferStatus::ok;
  }
  [[nodiscard]] BufferStatus append(std::string_view bytes);

 private:
  [[nodiscard]] BufferStatus grow_and_resize(std::int64_t length);
  void release();
  [[nodiscard]] BufferStatus grow_to(std::int64_t new_capacity);

  char* data_ = nullptr;
  std::int64_t length_ = 0;
  std::int64_t capacity_ = 0;
  bool mapped_ = false;  // data_ came from mmap rather than malloc
};

}  // namespace tarnlow
