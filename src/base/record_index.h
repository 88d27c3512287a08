#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include "base/buffer_status.h"
#include "base/huge_array.h"

namespace tarnlow {

// Where the records of a file start, as byte offsets, in about four bytes a
// record: offsets are kept as 32-bit distances from the start of their block of
// records. A block that spans 4 GiB or more (a few enormous records) keeps the
// offsets that do not fit aside. Appending says when memory runs out instead of
// throwing.
class RecordIndex {
 public:
  static constexpr std::size_t kBlockRecords = 4096;

  std::int64_t size() const { return static_cast<std::int64_t>(distances_.size()); }
  // The start of record `index`, counted from 0. Inline: the filter asks it for
  // every record it reads.
  std::uint64_t operator[](std::int64_t index) const {
    const auto at = static_cast<std::size_t>(index);
    const std::uint32_t distance = distances_[at];
    if (distance == kAside) [[unlikely]]
      return set_aside_.at(index);
    return block_starts_[at / kBlockRecords] + distance;
  }

  [[nodiscard]] BufferStatus reserve(std::int64_t records);
  // Offsets must come in increasing order. Inline: the scan calls it for every record.
  [[nodiscard]] BufferStatus push_back(std::uint64_t offset) {
    const std::size_t at = distances_.size();
    if (at % kBlockRecords == 0 && block_starts_.push_back(offset) != BufferStatus::ok) {
      return BufferStatus::out_of_memory;
    }
    const std::uint64_t distance = offset - block_starts_.back();
    if (distance < kAside) return distances_.push_back(static_cast<std::uint32_t>(distance));
    return set_aside(at, offset);
  }
  void pop_back();
  // Appends the offsets of another index from its `from`th on, in order, after
  // this one's.
  [[nodiscard]] BufferStatus append(const RecordIndex& other, std::int64_t from = 0);
  // The same, for the offsets from `from` up to `to` of an index that started at
  // the same record, block for block: a whole number of blocks lies before `from`
  // and in this index, so that the blocks are copied as they are. Nothing is
  // appended when memory runs out.
  [[nodiscard]] BufferStatus append_blocks(const RecordIndex& other, std::int64_t from, std::int64_t to);
  // Whether the first `count` offsets of both indexes are the same (both hold them).
  bool same_first(const RecordIndex& other, std::int64_t count) const;

 private:
  static constexpr std::uint32_t kAside = 0xFFFFFFFF;

  BufferStatus set_aside(std::size_t at, std::uint64_t offset);

  HugeArray<std::uint64_t> block_starts_;
  HugeArray<std::uint32_t> distances_;
  std::map<std::int64_t, std::uint64_t> set_aside_;
};

}  // namespace tarnlow
