#include "base/text_conversion.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>

#include "base/cp936_tables.h"
#include "base/gb18030.h"
#include "base/utf8.h"

// Rules shared by the display conversions (see text_conversion.h):
// - the input ends at its first NUL byte; nothing after it counts;
// - invalid UTF-8 gives U+FFFD per maximal ill-formed subpart (Unicode 15, 3.9,
//   "U+FFFD substitution of maximal subparts", Table 3-7 for well-formedness);
// - a code page 936 lead byte that starts neither a two-byte character nor a
//   GB18030 four-byte sequence gives U+FFFD, and the next byte is read on its own.

namespace tarnlow {

std::string_view text_before_nul(std::string_view bytes) {
  // find, unlike a bare memchr, accepts the null data of an empty view.
  return bytes.substr(0, bytes.find('\0'));
}

namespace {

using utf8::Byte;

constexpr char32_t kReplacement = 0xFFFD;
const Byte* bytes_of(std::string_view s) { return reinterpret_cast<const Byte*>(s.data()); }

using utf8::ascii_prefix16;

// A code point, or U+FFFD for what utf8::next found ill-formed.
inline char32_t next_utf8(const Byte*& p, const Byte* end) {
  const char32_t cp = utf8::next(p, end);
  return utf8::is_code_point(cp) ? cp : kReplacement;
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
// Returns its code point, or U+FFFD for a lead byte that starts no character,
// advancing one byte only.
inline char32_t next_ansi(const Byte*& p, const Byte* end) {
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
  if (end - p >= 4 && is_gb18030_four_byte(p)) {
    const char32_t cp = decode_gb18030_four_byte(p);
    p += 4;
    return cp;
  }
  p += 1;
  return kReplacement;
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

// Writes UTF-8 for the characters that start in [p, stop), reading up to end; a
// character starting from 0x80 up is decoded by `next`. Output is at most 3 bytes
// per input byte consumed (a lone byte may become U+FFFD), plus 16 bytes of room for
// the ASCII copy; consumed bytes stop at most 15 past `stop`.
template <typename Next>
char* to_utf8_kernel(const Byte*& p, const Byte* stop, const Byte* end, char* d, Next next) {
  while (p < stop) {
    if (*p >= 0x80) {
      d = put_utf8(next(p, end), d);
    } else if (end - p >= 16) {
      // Copies 16 bytes and keeps the ASCII prefix (at least one byte).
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
constexpr std::size_t kSlice = 64 * 1024;

template <typename Next>
void append_as_utf8(std::string_view input, std::string& out, Next next) {
  input = text_before_nul(input);
  if (aliases(input, out)) {
    const std::string copy(input);
    append_as_utf8(copy, out, next);
    return;
  }
  const Byte* p = bytes_of(input);
  const Byte* const end = p + input.size();
  while (p < end) {
    const std::size_t slice = std::min<std::size_t>(kSlice, static_cast<std::size_t>(end - p));
    const Byte* const stop = p + slice;
    append_with(out, 3 * (slice + 16) + 16, [&](char* d) { return to_utf8_kernel(p, stop, end, d, next); });
  }
}

}  // namespace

void append_ansi_as_utf8(std::string_view ansi, std::string& out) { append_as_utf8(ansi, out, next_ansi); }

std::string ansi_to_utf8(std::string_view ansi) {
  std::string out;
  append_ansi_as_utf8(ansi, out);
  return out;
}

void append_utf8_repaired(std::string_view utf8, std::string& out) { append_as_utf8(utf8, out, next_utf8); }

std::string utf8_repaired(std::string_view utf8) {
  std::string out;
  append_utf8_repaired(utf8, out);
  return out;
}

std::size_t ansi_character_size(std::string_view ansi, std::size_t at) {
  const Byte* const start = bytes_of(ansi) + at;
  if (*start < 0x80) return 1;
  const Byte* p = start;
  next_ansi(p, bytes_of(ansi) + ansi.size());
  return static_cast<std::size_t>(p - start);
}

char32_t next_code_point(const char*& p, const char* end) {
  const Byte* q = reinterpret_cast<const Byte*>(p);
  if (*q < 0x80) {
    ++p;
    return *q;
  }
  const char32_t cp = next_utf8(q, reinterpret_cast<const Byte*>(end));
  p = reinterpret_cast<const char*>(q);
  return cp;
}

std::optional<std::string> utf8_in_ansi(std::string_view utf8) {
  const std::uint16_t* const encoder = cp936::encode_table();
  std::string ansi;
  ansi.reserve(utf8.size() + 1);
  const Byte* p = bytes_of(utf8);
  const Byte* const end = p + utf8.size();
  while (p < end) {
    if (*p < 0x80) {
      ansi.push_back(static_cast<char>(*p++));
      continue;
    }
    const char32_t cp = utf8::next(p, end);
    // '?' is what the table holds for every character code page 936 lacks.
    if (cp > 0xFFFF || encoder[cp] == '?') return std::nullopt;
    char bytes[2];
    ansi.append(bytes, cp936::put_encoded(encoder[cp], bytes));
  }
  return ansi;
}

}  // namespace tarnlow
