#include "base/text_conversion.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>

#include "base/cp936_tables.h"
#include "base/sse2_kernels.h"

// Rules shared by every function (see text_conversion.h):
// - the input ends at its first NUL byte (or zero unit); nothing after it counts;
// - invalid UTF-8 gives U+FFFD per maximal ill-formed subpart (Unicode 15, 3.9,
//   "U+FFFD substitution of maximal subparts", Table 3-7 for well-formedness);
// - a code page 936 lead byte without a valid trail gives U+FFFD and the next
//   byte is read on its own;
// - a lone surrogate in UTF-16 gives U+FFFD;
// - a character code page 936 cannot represent gives one '?'.
// The fused paths (utf8 <-> ansi) decode one character and encode it at once;
// the unit tests check that they equal the round trip through to_utf16 and
// from_utf16.
//
// A CodePage value other than utf8 or ansi is not a code page this module knows:
// the functions taking one return an empty result for it, as Windows' converters
// fail for a code page that is not installed.

namespace tarnlow {

std::string_view text_before_nul(std::string_view bytes) {
  // find, unlike a bare memchr, accepts the null data of an empty view.
  return bytes.substr(0, bytes.find('\0'));
}

namespace {

using Byte = std::uint8_t;

constexpr char32_t kReplacement = 0xFFFD;
// Returned by next_utf8 for an ill-formed subpart. Above 0x10FFFF, so the encoder
// turns it into '?' like any character outside the BMP.
constexpr char32_t kIllFormed = 0xFFFFFFFF;

const Byte* bytes_of(std::string_view s) { return reinterpret_cast<const Byte*>(s.data()); }

// The number of ASCII bytes at the start of p[0..16), 16 when all are. p must
// have 16 readable bytes.
inline unsigned ascii_prefix16(const Byte* p) {
#if defined(TARNLOW_SSE2_KERNELS)
  const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))));
  return high ? static_cast<unsigned>(std::countr_zero(high)) : 16u;
#else
  if constexpr (std::endian::native == std::endian::little) {
    for (unsigned offset = 0; offset < 16; offset += 8) {
      std::uint64_t word;
      std::memcpy(&word, p + offset, 8);
      const std::uint64_t high = word & 0x8080808080808080ull;
      if (high) return offset + static_cast<unsigned>(std::countr_zero(high)) / 8;
    }
    return 16;
  } else {
    unsigned n = 0;
    while (n < 16 && p[n] < 0x80) ++n;
    return n;
  }
#endif
}

inline bool is_continuation(Byte b) { return (b & 0xC0) == 0x80; }

// Reads one sequence at p (p < end, *p >= 0x80) and advances p past it. Returns
// the code point, or kIllFormed after advancing past one maximal ill-formed
// subpart: the longest prefix of a well-formed sequence (at least one byte).
inline char32_t next_utf8(const Byte*& p, const Byte* end) {
  const Byte c = p[0];
  const std::ptrdiff_t left = end - p;
  if (c < 0xC2) {  // 80-BF continuation, C0-C1 overlong lead: never part of a sequence
    p += 1;
    return kIllFormed;
  }
  if (c < 0xE0) {
    if (left >= 2 && is_continuation(p[1])) {
      const char32_t cp = (static_cast<char32_t>(c & 0x1F) << 6) | (p[1] & 0x3F);
      p += 2;
      return cp;
    }
    p += 1;
    return kIllFormed;
  }
  if (c < 0xF0) {
    const Byte low = c == 0xE0 ? 0xA0 : 0x80;   // E0: no overlong forms
    const Byte high = c == 0xED ? 0x9F : 0xBF;  // ED: no surrogates
    if (left < 2 || p[1] < low || p[1] > high) {
      p += 1;
      return kIllFormed;
    }
    if (left < 3 || !is_continuation(p[2])) {
      p += 2;
      return kIllFormed;
    }
    const char32_t cp =
        (static_cast<char32_t>(c & 0x0F) << 12) | (static_cast<char32_t>(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
    p += 3;
    return cp;
  }
  if (c < 0xF5) {
    const Byte low = c == 0xF0 ? 0x90 : 0x80;   // F0: no overlong forms
    const Byte high = c == 0xF4 ? 0x8F : 0xBF;  // F4: nothing above U+10FFFF
    if (left < 2 || p[1] < low || p[1] > high) {
      p += 1;
      return kIllFormed;
    }
    if (left < 3 || !is_continuation(p[2])) {
      p += 2;
      return kIllFormed;
    }
    if (left < 4 || !is_continuation(p[3])) {
      p += 3;
      return kIllFormed;
    }
    const char32_t cp = (static_cast<char32_t>(c & 0x07) << 18) | (static_cast<char32_t>(p[1] & 0x3F) << 12) |
                        (static_cast<char32_t>(p[2] & 0x3F) << 6) | (p[3] & 0x3F);
    p += 4;
    return cp;
  }
  p += 1;  // F5-FF: never part of a sequence
  return kIllFormed;
}

// Writes a scalar value (not a surrogate, at most 0x10FFFF) as UTF-8.
inline char* put_utf8(char32_t cp, char* d) {
  if (cp < 0x80) {
    d[0] = static_cast<char>(cp);
    return d + 1;
  }
  if (cp < 0x800) {
    d[0] = static_cast<char>(0xC0 | (cp >> 6));
    d[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return d + 2;
  }
  if (cp < 0x10000) {
    d[0] = static_cast<char>(0xE0 | (cp >> 12));
    d[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    d[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return d + 3;
  }
  d[0] = static_cast<char>(0xF0 | (cp >> 18));
  d[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
  d[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  d[3] = static_cast<char>(0x80 | (cp & 0x3F));
  return d + 4;
}

// Reads one character at p (p < end, *p >= 0x80) and advances p past it.
// Returns its unit (always in the BMP), or U+FFFD for a lead byte without a
// valid trail byte, advancing one byte only.
inline char16_t next_ansi(const Byte*& p, const Byte* end) {
  const Byte c = p[0];
  if (!cp936::is_lead(c)) {
    p += 1;
    return cp936::kCp936SingleByte[c];
  }
  if (end - p >= 2 && cp936::is_trail(p[1])) {
    const char16_t unit = cp936::decode_double(c, p[1]);
    p += 2;
    return unit;
  }
  p += 1;
  return kReplacement;
}

// Writes a code point (anything, kIllFormed included) in code page 936; needs one
// byte of room beyond what it keeps (see cp936::put_encoded).
inline char* put_ansi(char32_t cp, const std::uint16_t* encoder, char* d) {
  if (cp > 0xFFFF) {  // outside the BMP or ill-formed: one '?'
    *d = '?';
    return d + 1;
  }
  return cp936::put_encoded(encoder[cp], d);
}

// Calls emit(code point) for each character of the units at(0) .. at(count - 1),
// stopping at the first zero unit. A lone surrogate gives U+FFFD.
template <typename UnitAt, typename Emit>
void for_each_utf16(std::size_t count, UnitAt at, Emit emit) {
  for (std::size_t i = 0; i < count; ++i) {
    const char32_t u = at(i);
    if (u == 0) return;
    if (u < 0xD800 || u > 0xDFFF) {
      emit(u);
    } else if (u <= 0xDBFF && i + 1 < count && at(i + 1) >= 0xDC00 && at(i + 1) <= 0xDFFF) {
      emit(0x10000 + ((u - 0xD800) << 10) + (at(i + 1) - 0xDC00));
      ++i;
    } else {
      emit(kReplacement);
    }
  }
}

inline char* put_utf16le(char16_t unit, char* d) {
  d[0] = static_cast<char>(unit & 0xFF);
  d[1] = static_cast<char>(unit >> 8);
  return d + 2;
}

// The units of a code point (kIllFormed gives U+FFFD), passed to put(unit).
template <typename Put>
inline void utf16_units(char32_t cp, Put put) {
  if (cp == kIllFormed) {
    put(static_cast<char16_t>(kReplacement));
  } else if (cp < 0x10000) {
    put(static_cast<char16_t>(cp));
  } else {
    put(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
    put(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
  }
}

// When the input lies in out's own buffer, growing out would invalidate it.
bool aliases(std::string_view in, const std::string& out) {
  const std::less<const char*> before;
  return !in.empty() && !before(in.data(), out.data()) && before(in.data(), out.data() + out.capacity() + 1);
}

// Runs a kernel writing at most `worst` bytes after out's current content, then
// trims out to what it wrote. The kernel gets the write position and returns the
// end of what it wrote.
template <typename Kernel>
void append_with(std::string& out, std::size_t worst, Kernel kernel) {
  const std::size_t old = out.size();
  out.resize(old + worst);
  char* const start = out.data() + old;
  char* const stop = kernel(start);
  out.resize(old + static_cast<std::size_t>(stop - start));
}

// UTF-8 -> code page 936. Writes at most (end - p) + 1 bytes, and never beyond
// d + (end - p) + 1 (each input byte gives at most one output byte; the +1 is the
// room put_encoded needs).
char* utf8_to_ansi_kernel(const Byte* p, const Byte* end, char* d) {
  const std::uint16_t* const encoder = cp936::encode_table();
  while (p < end) {
    if (*p >= 0x80) {
      d = put_ansi(next_utf8(p, end), encoder, d);
    } else if (end - p >= 16) {
      // Copies 16 bytes and keeps the ASCII prefix (at least one byte). The
      // copy stays within the room: output never runs ahead of input here.
      const unsigned n = ascii_prefix16(p);
      std::memcpy(d, p, 16);
      p += n;
      d += n;
    } else {
      *d++ = static_cast<char>(*p++);
    }
  }
  return d;
}

// Code page 936 -> UTF-8 for characters starting in [p, stop); reads up to end.
// Output is at most 3 bytes per input byte consumed, plus 16 bytes of room for
// the ASCII copy; consumed bytes stop at most 15 past `stop`.
char* ansi_to_utf8_kernel(const Byte*& p, const Byte* stop, const Byte* end, char* d) {
  while (p < stop) {
    if (*p >= 0x80) {
      d = put_utf8(next_ansi(p, end), d);
    } else if (end - p >= 16) {
      const unsigned n = ascii_prefix16(p);
      std::memcpy(d, p, 16);
      p += n;
      d += n;
    } else {
      *d++ = static_cast<char>(*p++);
    }
  }
  return d;
}

// Input is taken in slices so that a big input never asks for 3 times its size.
constexpr std::size_t kAnsiSlice = 64 * 1024;

void append_ansi_as_utf8_checked(std::string_view ansi, std::string& out) {
  const Byte* p = bytes_of(ansi);
  const Byte* const end = p + ansi.size();
  while (p < end) {
    const std::size_t slice = std::min<std::size_t>(kAnsiSlice, static_cast<std::size_t>(end - p));
    const Byte* const stop = p + slice;
    append_with(out, 3 * (slice + 16) + 16, [&](char* d) { return ansi_to_utf8_kernel(p, stop, end, d); });
  }
}

void append_utf8_as_ansi_checked(std::string_view utf8, std::string& out) {
  const Byte* const p = bytes_of(utf8);
  append_with(out, utf8.size() + 16, [&](char* d) { return utf8_to_ansi_kernel(p, p + utf8.size(), d); });
}

// Calls emit(unit) for each UTF-16 unit of the bytes (already cut at NUL).
template <typename Emit>
void decode_to_units(std::string_view bytes, CodePage code_page, Emit emit) {
  const Byte* p = bytes_of(bytes);
  const Byte* const end = p + bytes.size();
  if (code_page == CodePage::utf8) {
    while (p < end) {
      if (*p < 0x80) emit(static_cast<char16_t>(*p++));
      else utf16_units(next_utf8(p, end), emit);
    }
  } else {
    while (p < end) {
      if (*p < 0x80) emit(static_cast<char16_t>(*p++));
      else emit(next_ansi(p, end));
    }
  }
}

bool known(CodePage code_page) { return code_page == CodePage::utf8 || code_page == CodePage::ansi; }

// Encodes the characters of UTF-16 units (up to the first zero unit) in the code
// page. At most 3 bytes per unit.
template <typename UnitAt>
std::string encode_units(std::size_t count, UnitAt at, CodePage code_page) {
  std::string out;
  if (code_page == CodePage::utf8) {
    append_with(out, 3 * count, [&](char* d) {
      for_each_utf16(count, at, [&](char32_t cp) { d = put_utf8(cp, d); });
      return d;
    });
  } else {
    const std::uint16_t* const encoder = cp936::encode_table();
    append_with(out, 2 * count + 1, [&](char* d) {
      for_each_utf16(count, at, [&](char32_t cp) { d = put_ansi(cp, encoder, d); });
      return d;
    });
  }
  return out;
}

}  // namespace

std::string to_utf16(std::string_view bytes, CodePage code_page) {
  bytes = text_before_nul(bytes);
  std::string out;
  if (bytes.empty() || !known(code_page)) return out;
  // Each byte gives at most one unit; then the terminator.
  append_with(out, 2 * bytes.size() + 2, [&](char* d) {
    decode_to_units(bytes, code_page, [&](char16_t unit) { d = put_utf16le(unit, d); });
    return put_utf16le(0, d);
  });
  return out;
}

std::string from_utf16(std::string_view utf16le, CodePage code_page) {
  if (!known(code_page)) return {};
  // A final odd byte is not a unit and is ignored.
  const Byte* const units = bytes_of(utf16le);
  return encode_units(
      utf16le.size() / 2, [units](std::size_t i) { return static_cast<char32_t>(units[2 * i] | (units[2 * i + 1] << 8)); },
      code_page);
}

namespace {

// Appends the conversion of the text before its first NUL; input that is a view
// into `out` itself is copied aside first, since appending may move it.
template <typename Convert>
void append_converted(std::string_view input, std::string& out, Convert convert) {
  input = text_before_nul(input);
  if (aliases(input, out)) {
    const std::string copy(input);
    convert(copy, out);
  } else {
    convert(input, out);
  }
}

}  // namespace

void append_utf8_as_ansi(std::string_view utf8, std::string& out) {
  append_converted(utf8, out, append_utf8_as_ansi_checked);
}

std::string utf8_to_ansi(std::string_view utf8) {
  std::string out;
  append_utf8_as_ansi(utf8, out);
  return out;
}

void append_ansi_as_utf8(std::string_view ansi, std::string& out) {
  append_converted(ansi, out, append_ansi_as_utf8_checked);
}

std::string ansi_to_utf8(std::string_view ansi) {
  std::string out;
  append_ansi_as_utf8(ansi, out);
  return out;
}

std::u16string ansi_to_utf16(std::string_view ansi) {
  ansi = text_before_nul(ansi);
  std::u16string out(ansi.size(), u'\0');  // at most one unit per byte
  char16_t* d = out.data();
  decode_to_units(ansi, CodePage::ansi, [&](char16_t unit) { *d++ = unit; });
  out.resize(static_cast<std::size_t>(d - out.data()));
  return out;
}

std::string utf16_to_ansi(std::u16string_view utf16) {
  return encode_units(
      utf16.size(), [utf16](std::size_t i) { return static_cast<char32_t>(utf16[i]); }, CodePage::ansi);
}

}  // namespace tarnlow
