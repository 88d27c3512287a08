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

BufferStatus ByteBuffer::append(std::string_view bytes) {
  std::string storage;
  bytes = outside(bytes, view(), storage);
  const std::int64_t old_length = length_;
  if (resize(old_length + size_of(bytes)) != BufferStatus::ok) return BufferStatus::out_of_memory;
  if (!bytes.empty()) std::memcpy(data_ + old_length, bytes.data(), bytes.size());
  return BufferStatus::ok;
}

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

}  // namespace tarnlow
