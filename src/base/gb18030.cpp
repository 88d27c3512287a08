#include "base/gb18030.h"

#include <unicode/ucnv.h>

#include <array>
#include <memory>

namespace tarnlow {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The four-byte sequences count through one linear range: the last byte fastest.
constexpr std::uint32_t linear_index(const std::uint8_t* p) {
  return (((p[0] - 0x81u) * 10 + (p[1] - 0x30u)) * 126 + (p[2] - 0x81u)) * 10 + (p[3] - 0x30u);
}

// 81 30 81 30 to 84 31 A4 39 hold, in order, the BMP characters that one and two
// bytes do not; 90 30 81 30 on hold U+10000 to U+10FFFF, one after the other.
constexpr std::uint32_t kBmpSequences = 39420;
constexpr std::uint32_t kFirstSupplementary = linear_index(std::array<std::uint8_t, 4>{0x90, 0x30, 0x81, 0x30}.data());
constexpr std::uint32_t kSupplementaryCharacters = 0x100000;

// The BMP part follows the standard's table of ranges, which ICU's converter
// holds; it is read from there once, the first time a file needs it.
class BmpTable {
 public:
  BmpTable() {
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UConverter, decltype(&ucnv_close)> converter(ucnv_open("gb18030", &status), ucnv_close);
    for (std::uint32_t index = 0; index < kBmpSequences; ++index) {
      const std::uint32_t d = index % 10;
      const std::uint32_t c = index / 10 % 126;
      const std::uint32_t b = index / 1260 % 10;
      const std::uint32_t a = index / 12600;
      const char bytes[4] = {static_cast<char>(0x81 + a), static_cast<char>(0x30 + b), static_cast<char>(0x81 + c),
                             static_cast<char>(0x30 + d)};
      UChar unit[2] = {};
      status = U_ZERO_ERROR;
      const int32_t units =
          U_SUCCESS(status) && converter ? ucnv_toUChars(converter.get(), unit, 2, bytes, 4, &status) : 0;
      characters_[index] = U_SUCCESS(status) && units == 1 ? unit[0] : static_cast<char16_t>(kReplacement);
    }
  }
  char16_t operator[](std::uint32_t index) const { return characters_[index]; }

 private:
  std::array<char16_t, kBmpSequences> characters_{};
};

}  // namespace

char32_t decode_gb18030_four_byte(const std::uint8_t* p) {
  const std::uint32_t index = linear_index(p);
  if (index < kBmpSequences) {
    static const BmpTable table;  // thread-safe first use
    return table[index];
  }
  if (index >= kFirstSupplementary && index - kFirstSupplementary < kSupplementaryCharacters) {
    return 0x10000 + (index - kFirstSupplementary);
  }
  return kReplacement;
}

}  // namespace tarnlow
