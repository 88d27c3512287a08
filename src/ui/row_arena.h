#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarnlow {

// Append-only storage for the table's row blocks. It grows by adding memory
// blocks and never moves what it holds, so millions of rows arrive without the
// copying and fresh page faults of a buffer that doubles.
class RowArena {
 public:
  // Where a stored run of bytes begins: its block and its offset in the block.
  using Location = std::uint64_t;

  RowArena() = default;
  RowArena(RowArena&& other) noexcept;
  RowArena& operator=(RowArena&& other) noexcept;
  RowArena(const RowArena&) = delete;
  RowArena& operator=(const RowArena&) = delete;
  ~RowArena();

  // Room for `size` bytes, in one piece; the caller writes them through the pointer.
  Location allocate(std::size_t size, char*& bytes);
  const char* at(Location location) const;
  void clear();

 private:
  struct Block {
    char* data;
    std::size_t capacity;
    std::size_t used;
  };
  void release_blocks();

  std::vector<Block> blocks_;
};

}  // namespace tarnlow
