#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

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

}  // namespace tarnlow
