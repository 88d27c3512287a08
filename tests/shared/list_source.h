#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/row_source.h"

namespace tarnlow {

// Rows given as they are: key k is row k of the list, the same as text and as
// the file's bytes.
class ListSource final : public RowSource {
 public:
  explicit ListSource(std::vector<std::vector<std::string>> rows) : rows_(std::move(rows)) {}
  std::span<const std::string_view> cells(std::int64_t key) override {
    views_.assign(rows_[static_cast<std::size_t>(key)].begin(), rows_[static_cast<std::size_t>(key)].end());
    return views_;
  }
  std::span<const std::string_view> file_cells(std::int64_t key) override { return cells(key); }
  std::shared_ptr<RowSource> copy() const override { return std::make_shared<ListSource>(rows_); }

 private:
  std::vector<std::vector<std::string>> rows_;
  std::vector<std::string_view> views_;
};

// Keys 0 .. count-1, to add every row of a list.
inline std::vector<std::int64_t> keys_of_every_row(std::size_t count) {
  std::vector<std::int64_t> keys(count);
  for (std::size_t k = 0; k < count; ++k) keys[k] = static_cast<std::int64_t>(k);
  return keys;
}

}  // namespace tarnlow
