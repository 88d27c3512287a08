#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/split_mix.h"

namespace tarnlow::bench {

enum class TextEncoding { gbk, utf8 };

// How the 地址 field is written: quoted (it then holds a comma) in 30% of the rows
// (some), in every row (every), in every row with a line break inside the quotes
// in every tenth (line_breaks), or never, and then without a comma (none). Only
// that field changes: the other fields and the records stay the same.
enum class Quoting { some, every, line_breaks, none };

// A value and how many rows in every hundred hold it.
struct Share {
  std::string_view utf8;
  int per_hundred;
};

// The columns the filter cases test, as the field list numbers them (from 0).
inline constexpr int kAmountField = 1;
inline constexpr int kRegionField = 3;
inline constexpr int kRemarkField = 4;

// 地区: exactly one value per row; the shares add up to 100.
inline constexpr std::array<Share, 6> kRegions{
    {{"华东", 50}, {"华南", 20}, {"华中", 12}, {"华北", 10}, {"西南", 7}, {"西北", 1}}};
// 备注: each word is put into its share of the rows independently of the others.
// Their characters occur nowhere else in the column, so a row contains a word
// exactly when it was put there.
inline constexpr std::array<Share, 3> kRemarkMarkers{{{"紧急", 1}, {"退货", 10}, {"发票", 50}}};
// 金额 lies in [0, kAmountLimitCents): every block of a hundred rows holds one
// amount from each thousandth-wide bucket, never on the bucket's edge.
inline constexpr std::int64_t kAmountLimitCents = 100'000'00;

// What a row holds in the tested columns, so that matches can be counted without
// reading the output back.
struct RowFacts {
  int region = 0;  // index into kRegions
  std::array<bool, kRemarkMarkers.size()> markers{};
  std::int64_t amount_cents = 0;
};

// Makes the rows of the benchmark file, ten fields each:
//   编号 (1, 2, ...), 金额 (decimal), 日期, 地区, 备注 (Chinese text), 标签 (ASCII
//   words), 地址 (quoted, with a comma, in 30% of the rows: see Quoting), 货号, 数量,
//   状态.
// The shares of the tested values hold exactly in every block of a hundred rows,
// so a file of whole hundreds matches its filters in exact percentages.
class RowMaker {
 public:
  RowMaker(TextEncoding encoding, std::uint64_t seed, Quoting quoting = Quoting::some);

  std::string header() const;
  // Appends the next data row, without its line end.
  RowFacts append_row(std::string& out);

 private:
  static constexpr int kBlockRows = 100;

  void start_block();
  void append_remark(const RowFacts& facts, std::string& out);
  void append_address(std::string& out);
  const std::string& pick(const std::vector<std::string>& values) {
    return values[random_.below(static_cast<std::uint32_t>(values.size()))];
  }
  // A row's text in the file's encoding.
  std::string encoded(std::string_view utf8) const;
  std::vector<std::string> encoded_all(std::initializer_list<std::string_view> utf8) const;

  TextEncoding encoding_;
  Quoting quoting_;
  SplitMix random_;
  std::int64_t next_id_ = 1;
  int row_in_block_ = kBlockRows;

  // This block's shuffled slots: row r takes region_slots_[r] and so on.
  std::array<std::uint8_t, kBlockRows> region_slots_{};
  std::array<std::array<std::uint8_t, kBlockRows>, kRemarkMarkers.size()> marker_slots_{};
  std::array<std::uint8_t, kBlockRows> amount_buckets_{};

  std::vector<std::string> regions_;
  std::vector<std::string> markers_;
  std::vector<std::string> filler_characters_;
  std::vector<std::string> ascii_words_;
  std::vector<std::string> cities_;
  std::vector<std::string> districts_;
  std::vector<std::string> statuses_;
};

}  // namespace tarnlow::bench
