#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct UCollator;

namespace tarnlow {

// The order a Chinese spreadsheet sorts text in: ICU's collator for the zh locale,
// Hanzi by pinyin, digits inside text as text. Texts compare as their sort keys
// compare, byte by byte. One collation per thread.
class Collation {
 public:
  Collation();
  ~Collation();
  Collation(const Collation&) = delete;
  Collation& operator=(const Collation&) = delete;

  // Whether ICU could open the collator (its data may be missing).
  bool usable() const { return collator_ != nullptr; }
  // Bytes [from, from + out.size()) of the text's (UTF-8) sort key, without its
  // terminating zero, into `out`; answers how many there were. Fewer than asked
  // for means the key ends within them. Only as much of the text is read as the
  // bytes need.
  std::size_t key_part(std::string_view utf8, std::size_t from, std::span<std::uint8_t> out);
  // The whole sort key, without its terminating zero.
  void key(std::string_view utf8, std::string& out);

 private:
  UCollator* collator_ = nullptr;
  std::string buffer_;
};

// Keys for the texts of the collation made only of characters that it orders by
// one weight of their own, which is all that tells them apart: Hanzi, digits,
// lower-case letters, most punctuation. Two bytes a character, neither zero,
// stand for its rank among those weights. Such texts order as their rank keys
// do, byte by byte (a key before any longer one it begins), exactly as their
// sort keys would, and texts of equal rank keys are equal to the collation.
// Looked up in a table rather than worked out by ICU.
class RankedCharacters {
 public:
  // The table, built from the zh collator at the first call (thread-safe, some
  // tens of milliseconds); it ranks nothing when ICU cannot open the collator or
  // list its contractions.
  static const RankedCharacters& table();

  // Bytes [from, from + out.size()) of the text's (UTF-8) rank key into `out`;
  // answers how many there were, fewer than asked for when the key ends within
  // them. Nothing when a character of the text has no rank: then only its sort
  // key orders it.
  std::optional<std::size_t> key_part(std::string_view utf8, std::size_t from, std::span<std::uint8_t> out) const;

 private:
  RankedCharacters();

  // By code point of the Basic Multilingual Plane: the rank's two bytes, high
  // byte first; 0 for a character without one.
  std::vector<std::uint16_t> ranks_;
  // The collator's contractions of two ranked characters, which a text holding
  // one of them side by side leaves to its sort key, and the characters they
  // begin with.
  std::vector<std::pair<char16_t, char16_t>> contraction_pairs_;
  std::vector<bool> begins_contraction_;
};

}  // namespace tarnlow
