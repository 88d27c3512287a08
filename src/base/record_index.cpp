#include "base/record_index.h"

namespace tarnlow {

BufferStatus RecordIndex::reserve(std::int64_t records) {
  const auto count = static_cast<std::size_t>(records);
  if (distances_.reserve(count) != BufferStatus::ok) return BufferStatus::out_of_memory;
  return block_starts_.reserve(count / kBlockRecords + 1);
}

BufferStatus RecordIndex::set_aside(std::size_t at, std::uint64_t offset) {
  set_aside_[static_cast<std::int64_t>(at)] = offset;
  return distances_.push_back(kAside);
}

void RecordIndex::pop_back() {
  const std::size_t last = distances_.size() - 1;
  if (distances_.back() == kAside) set_aside_.erase(static_cast<std::int64_t>(last));
  distances_.pop_back();
  if (last % kBlockRecords == 0) block_starts_.pop_back();
}

BufferStatus RecordIndex::append(const RecordIndex& other, std::int64_t from) {
  if (reserve(size() + other.size() - from) != BufferStatus::ok) return BufferStatus::out_of_memory;
  for (std::int64_t index = from; index < other.size(); ++index) {
    if (push_back(other[index]) != BufferStatus::ok) return BufferStatus::out_of_memory;
  }
  return BufferStatus::ok;
}

}  // namespace tarnlow
