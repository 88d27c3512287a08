#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tarnlow::reference {

// How a content reads as UTF-8, counted the plain way: one byte at a time, each
// sequence checked against the ranges of Unicode's Table 3-7 (well-formed byte
// sequences). The tests hold the fast census to this.
struct Utf8Reading {
  std::int64_t well_formed_multibyte = 0;
  // Maximal ill-formed subparts: the longest start of a well-formed sequence that
  // stops short, or one byte that starts none.
  std::int64_t ill_formed = 0;
  // The content ends inside a sequence that was well-formed so far.
  bool cut_by_end = false;
};

inline Utf8Reading read_as_utf8(std::string_view content) {
  struct Form {
    std::size_t length;
    unsigned char second_low;
    unsigned char second_high;
  };
  const auto form_of = [](unsigned char lead) -> Form {
    if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80, 0xBF};
    if (lead == 0xE0) return {3, 0xA0, 0xBF};
    if (lead == 0xED) return {3, 0x80, 0x9F};
    if (lead >= 0xE1 && lead <= 0xEF) return {3, 0x80, 0xBF};
    if (lead == 0xF0) return {4, 0x90, 0xBF};
    if (lead >= 0xF1 && lead <= 0xF3) return {4, 0x80, 0xBF};
    if (lead == 0xF4) return {4, 0x80, 0x8F};
    return {1, 0, 0};  // never a lead byte
  };
  Utf8Reading reading;
  std::size_t i = 0;
  while (i < content.size()) {
    const auto lead = static_cast<unsigned char>(content[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    const Form form = form_of(lead);
    std::size_t taken = 1;
    while (taken < form.length && i + taken < content.size()) {
      const auto byte = static_cast<unsigned char>(content[i + taken]);
      const unsigned char low = taken == 1 ? form.second_low : 0x80;
      const unsigned char high = taken == 1 ? form.second_high : 0xBF;
      if (byte < low || byte > high) break;
      ++taken;
    }
    if (form.length > 1 && taken == form.length) {
      ++reading.well_formed_multibyte;
    } else if (form.length > 1 && i + taken == content.size()) {
      reading.cut_by_end = true;
    } else {
      ++reading.ill_formed;
    }
    i += taken;
  }
  return reading;
}

// The verdict on a reading: UTF-8 with at least one multi-byte sequence and at
// most one ill-formed sequence per 100 well-formed ones.
inline bool says_utf8(const Utf8Reading& reading) {
  return reading.well_formed_multibyte > 0 && reading.ill_formed * 100 <= reading.well_formed_multibyte;
}

}  // namespace tarnlow::reference
