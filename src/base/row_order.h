#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace tarnlow {

// Rows in a chosen order, four bytes a row: position p (from 0) holds the number
// (from 0) of the row shown there.
class RowOrder {
 public:
  RowOrder() = default;
  // Takes over `count` row numbers in a block from malloc, which it frees.
  RowOrder(std::uint32_t* block, std::size_t count) : rows_(block), size_(count) {}

  std::size_t size() const { return size_; }
  std::uint32_t operator[](std::size_t position) const { return rows_[position]; }

 private:
  struct Free {
    void operator()(std::uint32_t* block) const { std::free(block); }
  };
  std::unique_ptr<std::uint32_t[], Free> rows_;
  std::size_t size_ = 0;
};

}  // namespace tarnlow
