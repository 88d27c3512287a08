/*
 * Grows, copies and compares a RecordIndex. Its three containers move together: distances_ holds
 * one entry per record, block_starts_ one per kBlockRecords records, and set_aside_ the full
 * offset of each record whose distance is kAside. Every change keeps them in step, which is why
 * pop_back and the failure path of append_blocks undo each container in turn.
 */
#include "base/record_index.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace tarnlow {

BufferStatus RecordIndex::reserve(std::int64_t records) {
  const auto count = static_cast<std::size_t>(records);
  if (distances_.reserve(count) != BufferStatus::ok) return BufferStatus::out_of_memory;
  // One block start per kBlockRecords records, plus one for a partial block: 5000 records reserve
  // 2.
  return block_starts_.reserve(count / kBlockRecords + 1);
}

BufferStatus RecordIndex::set_aside(std::size_t at, std::uint64_t offset) {
  // The full offset is kept in the map under the record's index, and kAside in distances_ tells
  // operator[] to look there.
  set_aside_[static_cast<std::int64_t>(at)] = offset;
  return distances_.push_back(kAside);
}

void RecordIndex::pop_back() {
  const std::size_t last = distances_.size() - 1;
  if (distances_.back() == kAside) set_aside_.erase(static_cast<std::int64_t>(last));
  distances_.pop_back();
  // A record at a multiple of kBlockRecords opened its block, so removing it removes that block's
  // start too.
  if (last % kBlockRecords == 0) block_starts_.pop_back();
}

BufferStatus RecordIndex::append(const RecordIndex& other, std::int64_t from) {
  if (reserve(size() + other.size() - from) != BufferStatus::ok) return BufferStatus::out_of_memory;
  for (std::int64_t index = from; index < other.size(); ++index) {
    if (push_back(other[index]) != BufferStatus::ok) return BufferStatus::out_of_memory;
  }
  return BufferStatus::ok;
}

BufferStatus RecordIndex::append_blocks(const RecordIndex& other, std::int64_t from, std::int64_t to) {
  const auto first = static_cast<std::size_t>(from);
  const auto end = static_cast<std::size_t>(to);
  const std::size_t size_before = distances_.size();
  const std::size_t blocks_before = block_starts_.size();
  assert(size_before % kBlockRecords == 0 && first % kBlockRecords == 0);
  const std::size_t first_block = first / kBlockRecords;
  // Rounded up so that a partial last block is copied as well: from 0 to 5000 copies 2 blocks.
  const std::size_t end_block = (end + kBlockRecords - 1) / kBlockRecords;
  if (block_starts_.append(other.block_starts_.begin() + first_block, end_block - first_block) != BufferStatus::ok ||
      distances_.append(other.distances_.begin() + first, end - first) != BufferStatus::ok) {
    while (block_starts_.size() > blocks_before) block_starts_.pop_back();
    while (distances_.size() > size_before) distances_.pop_back();
    return BufferStatus::out_of_memory;
  }
  // Aside offsets are rekeyed from the other index's numbering to this one's: an entry at from + k
  // lands at size_before + k.
  for (auto aside = other.set_aside_.lower_bound(from); aside != other.set_aside_.end() && aside->first < to; ++aside) {
    set_aside_[aside->first - from + static_cast<std::int64_t>(size_before)] = aside->second;
  }
  return BufferStatus::ok;
}

bool RecordIndex::same_first(const RecordIndex& other, std::int64_t count) const {
  if (count == 0) return true;
  const auto records = static_cast<std::size_t>(count);
  const std::size_t blocks = (records + kBlockRecords - 1) / kBlockRecords;
  // Indexes that start at the same record keep the same offsets alike, block for block.
  return std::equal(block_starts_.begin(), block_starts_.begin() + blocks, other.block_starts_.begin()) &&
         std::memcmp(distances_.begin(), other.distances_.begin(), records * sizeof(std::uint32_t)) == 0 &&
         std::equal(set_aside_.begin(), set_aside_.lower_bound(count), other.set_aside_.begin(),
                    other.set_aside_.lower_bound(count));
}

}  // namespace tarnlow
