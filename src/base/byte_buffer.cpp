#include "base/byte_buffer.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>

#include "base/huge_pages.h"

namespace tarnlow {
namespace {

constexpr auto kHugePage = static_cast<std::int64_t>(kHugePageBytes);
// Far beyond any address space. Refusing larger requests up front keeps the
// capacity arithmetic from overflowing.
constexpr std::int64_t kLargestCapacity = std::int64_t{1} << 56;
// Small enough that the caller's window never waits long between two calls.
constexpr std::int64_t kReadSlice = std::int64_t{4} << 20;

std::int64_t mapping_length(std::int64_t capacity) {
  return static_cast<std::int64_t>(huge_page_length(static_cast<std::size_t>(capacity)));
}

std::int64_t index_of(BytePos position) { return position <= 1 ? 0 : position - 1; }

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

FileReadStatus status_of_errno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return FileReadStatus::not_found;
    case EACCES:
    case EPERM:
      return FileReadStatus::permission_denied;
    case ENOMEM:
      return FileReadStatus::out_of_memory;
    case EISDIR:
    case ENXIO:
    case ENODEV:
      return FileReadStatus::not_a_regular_file;
    default:
      return FileReadStatus::read_error;
  }
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int descriptor) : descriptor_(descriptor) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (descriptor_ >= 0) close(descriptor_);
  }
  int get() const { return descriptor_; }

 private:
  int descriptor_;
};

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

BufferStatus ByteBuffer::resize(std::int64_t length) {
  assert(length >= 0);
  if (reserve(length) != BufferStatus::ok) return BufferStatus::out_of_memory;
  length_ = length;
  return BufferStatus::ok;
}

BufferStatus ByteBuffer::append(std::string_view bytes) { return replace_range(length_ + 1, 0, bytes); }

FileReadStatus ByteBuffer::load_file(const std::filesystem::path& path,
                                     const std::function<void(std::string_view)>& on_slice) {
  clear();
  // O_NONBLOCK keeps open() from waiting for a writer when the path names a FIFO;
  // a regular file ignores it.
  const FileDescriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0) return status_of_errno(errno);
  struct stat info {};
  if (fstat(file.get(), &info) != 0) return status_of_errno(errno);
  if (!S_ISREG(info.st_mode)) return FileReadStatus::not_a_regular_file;
  if (reserve(info.st_size) != BufferStatus::ok) return FileReadStatus::out_of_memory;

  // The size is only a hint: the file may grow while it is read, and some files
  // (those under /proc) report no size at all. Reading goes on until EOF.
  for (;;) {
    if (length_ == capacity_ && reserve(std::max(capacity_ * 2, kFirstCapacity)) != BufferStatus::ok) {
      clear();
      return FileReadStatus::out_of_memory;
    }
    const auto wanted = static_cast<std::size_t>(std::min(kReadSlice, capacity_ - length_));
    const ssize_t got = read(file.get(), data_ + length_, wanted);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const FileReadStatus failure = status_of_errno(errno);
      clear();
      return failure;
    }
    if (got == 0) return FileReadStatus::ok;
    length_ += got;
    if (on_slice) on_slice(std::string_view(data_ + length_ - got, static_cast<std::size_t>(got)));
  }
}

std::string ByteBuffer::copy_out(BytePos start, std::int64_t count) const {
  const std::int64_t from = index_of(start);
  if (from >= length_) return {};
  const std::int64_t available = length_ - from;
  const std::int64_t taken = count < 0 ? available : std::min(count, available);
  return std::string(data_ + from, static_cast<std::size_t>(taken));
}

BytePos ByteBuffer::find_from(std::string_view pattern, BytePos start) const {
  const std::int64_t from = index_of(start);
  if (pattern.empty() || from >= length_) return kNotFound;
  const std::size_t hit = view().find(pattern, static_cast<std::size_t>(from));
  return hit == std::string_view::npos ? kNotFound : static_cast<BytePos>(hit) + 1;
}

std::uint8_t ByteBuffer::byte_at(BytePos position) const {
  const std::int64_t at = index_of(position);
  assert(at < length_);
  return at < length_ ? static_cast<std::uint8_t>(data_[at]) : 0;
}

BufferStatus ByteBuffer::insert_at(BytePos position, std::string_view bytes) {
  return replace_range(position, 0, bytes);
}

void ByteBuffer::remove_range(BytePos position, std::int64_t count) {
  // Removing never needs more room, so it cannot fail.
  [[maybe_unused]] const BufferStatus removed = replace_range(position, count, {});
  assert(removed == BufferStatus::ok);
}

void ByteBuffer::remove_front(std::int64_t count, const std::function<void()>& between_slices) {
  count = std::clamp<std::int64_t>(count, 0, length_);
  // Moving forward slice by slice never overwrites bytes still to be moved.
  for (std::int64_t from = count; from < length_; from += kReadSlice) {
    const std::int64_t slice = std::min(kReadSlice, length_ - from);
    std::memmove(data_ + from - count, data_ + from, static_cast<std::size_t>(slice));
    if (between_slices) between_slices();
  }
  length_ -= count;
}

BufferStatus ByteBuffer::replace_range(BytePos position, std::int64_t count, std::string_view bytes) {
  const std::int64_t at = index_of(position);
  if (at > length_) return BufferStatus::ok;
  const std::int64_t removed = std::clamp<std::int64_t>(count, 0, length_ - at);
  std::string storage;
  bytes = outside(bytes, view(), storage);
  const std::int64_t inserted = size_of(bytes);
  if (inserted > removed && reserve(length_ - removed + inserted) != BufferStatus::ok) {
    return BufferStatus::out_of_memory;
  }
  const std::int64_t tail = length_ - at - removed;
  if (inserted != removed && tail > 0) {
    std::memmove(data_ + at + inserted, data_ + at + removed, static_cast<std::size_t>(tail));
  }
  if (inserted > 0) std::memcpy(data_ + at, bytes.data(), bytes.size());
  length_ += inserted - removed;
  return BufferStatus::ok;
}

std::int64_t ByteBuffer::replace_all(std::string_view pattern, std::string_view replacement) {
  if (pattern.empty() || length_ == 0) return 0;
  std::string pattern_storage;
  std::string replacement_storage;
  pattern = outside(pattern, view(), pattern_storage);
  replacement = outside(replacement, view(), replacement_storage);
  const std::string_view content = view();

  if (replacement.size() <= pattern.size()) {
    // In place: the write position never passes the read position, so the search
    // always meets bytes that are not yet rewritten.
    std::int64_t replaced = 0;
    std::size_t read = 0;
    std::size_t write = 0;
    for (std::size_t hit; (hit = content.find(pattern, read)) != std::string_view::npos; ++replaced) {
      if (write != read) std::memmove(data_ + write, data_ + read, hit - read);
      write += hit - read;
      if (!replacement.empty()) std::memcpy(data_ + write, replacement.data(), replacement.size());
      write += replacement.size();
      read = hit + pattern.size();
    }
    if (write != read) std::memmove(data_ + write, data_ + read, content.size() - read);
    length_ = static_cast<std::int64_t>(write + content.size() - read);
    return replaced;
  }

  // A longer replacement is built into a second block, whose size is known once
  // the occurrences are counted.
  std::int64_t occurrences = 0;
  for (std::size_t hit = content.find(pattern); hit != std::string_view::npos;
       hit = content.find(pattern, hit + pattern.size())) {
    ++occurrences;
  }
  if (occurrences == 0) return 0;
  const std::int64_t rebuilt_length = length_ + occurrences * size_of(replacement) - occurrences * size_of(pattern);
  ByteBuffer rebuilt;
  if (rebuilt.reserve(std::max(rebuilt_length, capacity_)) != BufferStatus::ok) return -1;
  std::size_t read = 0;
  char* write = rebuilt.data_;
  for (std::size_t hit; (hit = content.find(pattern, read)) != std::string_view::npos;) {
    write = std::copy(content.data() + read, content.data() + hit, write);
    write = std::copy(replacement.begin(), replacement.end(), write);
    read = hit + pattern.size();
  }
  std::copy(content.data() + read, content.data() + content.size(), write);
  rebuilt.length_ = rebuilt_length;
  *this = std::move(rebuilt);
  return occurrences;
}

std::vector<std::string> ByteBuffer::split(std::string_view separator) const {
  const std::string_view content = view();
  if (separator.empty()) return {std::string(content)};
  std::vector<std::string> parts;
  std::size_t from = 0;
  do {
    const std::size_t hit = content.find(separator, from);
    if (hit == std::string_view::npos) {
      parts.emplace_back(content.substr(from));
      break;
    }
    parts.emplace_back(content.substr(from, hit - from));
    from = hit + separator.size();
  } while (from < content.size());
  return parts;
}

}  // namespace tarnlow
