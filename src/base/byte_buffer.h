#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnlow {

// A byte position counted from 1, as the program's texts count; a start of 0 is
// taken as 1 wherever a start is accepted.
using BytePos = std::int64_t;
inline constexpr BytePos kNotFound = -1;

enum class BufferStatus { ok, out_of_memory };

// Why a file could not be read; ok when every byte arrived.
enum class FileReadStatus { ok, not_found, permission_denied, not_a_regular_file, read_error, out_of_memory };

// The growable, editable byte run that holds the opened file. Large blocks come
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
  [[nodiscard]] BufferStatus resize(std::int64_t length);
  [[nodiscard]] BufferStatus append(std::string_view bytes);

  // Replaces the content with the file's bytes, reading it in slices and handing
  // each slice just read to `on_slice`, so that the caller can look at the bytes
  // while they are still in the cache and keep its window alive. On failure the
  // content is left empty.
  [[nodiscard]] FileReadStatus load_file(const std::filesystem::path& path,
                                         const std::function<void(std::string_view slice)>& on_slice = {});

  std::string copy_out(BytePos start = 1, std::int64_t count = -1) const;
  BytePos find_from(std::string_view pattern, BytePos start = 1) const;
  // Position 0 reads the first byte. The position must lie within the content.
  std::uint8_t byte_at(BytePos position) const;

  // An edit that starts beyond one past the last byte changes nothing. Bytes handed
  // to an edit may be a view into this very buffer.
  [[nodiscard]] BufferStatus insert_at(BytePos position, std::string_view bytes);
  void remove_range(BytePos position, std::int64_t count);
  // Removes the first `count` bytes, moving the rest a slice at a time and calling
  // `between_slices` after each, so that a gigabyte moves without a long pause.
  void remove_front(std::int64_t count, const std::function<void()>& between_slices);
  [[nodiscard]] BufferStatus replace_range(BytePos position, std::int64_t count, std::string_view bytes);
  // Returns the number of non-overlapping occurrences replaced, or -1 when the
  // buffer could not grow (the content is then unchanged).
  std::int64_t replace_all(std::string_view pattern, std::string_view replacement);
  std::vector<std::string> split(std::string_view separator) const;

 private:
  void release();
  [[nodiscard]] BufferStatus grow_to(std::int64_t new_capacity);

  char* data_ = nullptr;
  std::int64_t length_ = 0;
  std::int64_t capacity_ = 0;
  bool mapped_ = false;  // data_ came from mmap rather than malloc
};

}  // namespace tarnlow
