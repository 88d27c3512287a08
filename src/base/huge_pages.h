#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

namespace tarnlow {

inline constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

// The length rounded up to whole huge pages.
constexpr std::size_t huge_page_length(std::size_t length) {
  return (length + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
}

// Anonymous memory of `length` bytes (a multiple of kHugePageBytes) that starts on
// a huge-page boundary and is advised for transparent huge pages; nullptr when the
// system has none to give. On these machines page faults, not copying, dominate
// the cost of filling a large block: 2 MiB pages make them 512 times fewer.
char* map_huge_pages(std::size_t length);
void unmap_huge_pages(void* start, std::size_t length);

// Allocator for large arrays (the line offsets of a big file): blocks of a huge
// page or more come from map_huge_pages, smaller ones from the heap.
template <typename T>
struct HugePageAllocator {
  using value_type = T;

  HugePageAllocator() = default;
  template <typename U>
  explicit HugePageAllocator(const HugePageAllocator<U>&) {}

  T* allocate(std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    if (bytes < kHugePageBytes) return static_cast<T*>(::operator new(bytes));
    char* block = map_huge_pages(huge_page_length(bytes));
    if (block == nullptr) throw std::bad_alloc();
    return reinterpret_cast<T*>(block);
  }
  void deallocate(T* p, std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    if (bytes < kHugePageBytes) {
      ::operator delete(p);
    } else {
      unmap_huge_pages(p, huge_page_length(bytes));
    }
  }
  friend bool operator==(const HugePageAllocator&, const HugePageAllocator&) = default;
};

}  // namespace tarnlow
