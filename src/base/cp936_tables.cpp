#include "base/cp936_tables.h"

#include <cstdint>

namespace tarnlow::cp936 {

// Defines kCp936SingleByte and kCp936DoubleByte (external linkage through the
// declarations in cp936_tables.h) and the kCp936* layout constants.
#include "cp936_table.inc"

namespace {

static_assert(kCp936LeadFirst == 0x81 && kCp936TrailFirst == 0x40);
static_assert(kCp936LeadCount == 126 && kCp936TrailSpan == kTrailSpan);

// The conversions copy ASCII runs unchanged in both directions.
constexpr bool ascii_maps_to_itself() {
  for (int b = 0; b < 0x80; ++b)
    if (kCp936SingleByte[b] != b) return false;
  return true;
}
static_assert(ascii_maps_to_itself(), "code page 936 bytes 00-7F must be ASCII");

struct EncodeTable {
  std::uint16_t entry[0x10000];

  // Built in place (the object is 128 KiB: not a stack temporary).
  EncodeTable() {
    for (auto& e : entry) e = '?';
    for (int b = 0; b < 256; ++b)
      if (!is_lead(static_cast<std::uint8_t>(b))) entry[kCp936SingleByte[b]] = static_cast<std::uint16_t>(b);
    for (int lead = 0x81; lead <= 0xFE; ++lead)
      for (int trail = 0x40; trail <= 0xFE; ++trail) {
        if (trail == 0x7F) continue;
        const std::uint16_t unit = decode_double(static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(trail));
        entry[unit] = static_cast<std::uint16_t>(lead | (trail << 8));
      }
  }
};

}  // namespace

const std::uint16_t* encode_table() {
  static const EncodeTable table;  // initialised once, thread-safe (C++11 statics)
  return table.entry;
}

}  // namespace tarnlow::cp936
