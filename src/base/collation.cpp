#include "base/collation.h"

#include <unicode/ucol.h>
#include <unicode/uiter.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace tarnlow {
namespace {

// A text longer than ICU's lengths reach is cut there: no value of a line comes close.
std::int32_t icu_length(std::string_view utf8) {
  return static_cast<std::int32_t>(std::min<std::size_t>(utf8.size(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

Collation::Collation() {
  UErrorCode error = U_ZERO_ERROR;
  collator_ = ucol_open("zh", &error);
  if (U_FAILURE(error)) {
    ucol_close(collator_);
    collator_ = nullptr;
  }
}

Collation::~Collation() { ucol_close(collator_); }

std::size_t Collation::key_part(std::string_view utf8, std::size_t from, std::span<std::uint8_t> out) {
  // ICU hands out a key's bytes from its start: the ones before `from` are made
  // again and dropped.
  const std::size_t wanted = from + out.size();
  buffer_.resize(wanted);
  UCharIterator characters;
  uiter_setUTF8(&characters, utf8.data(), icu_length(utf8));
  std::uint32_t state[2] = {0, 0};
  UErrorCode error = U_ZERO_ERROR;
  const std::int32_t made =
      ucol_nextSortKeyPart(collator_, &characters, state, reinterpret_cast<std::uint8_t*>(buffer_.data()),
                           static_cast<std::int32_t>(wanted), &error);
  if (U_FAILURE(error) || static_cast<std::size_t>(made) <= from) return 0;
  const std::size_t got = static_cast<std::size_t>(made) - from;
  std::memcpy(out.data(), buffer_.data() + from, got);
  return got;
}

void Collation::key(std::string_view utf8, std::string& out) {
  out.clear();
  // The key grows in parts until a part comes back short.
  constexpr std::int32_t kPart = 64;
  UCharIterator characters;
  uiter_setUTF8(&characters, utf8.data(), icu_length(utf8));
  std::uint32_t state[2] = {0, 0};
  for (;;) {
    const std::size_t at = out.size();
    out.resize(at + kPart);
    UErrorCode error = U_ZERO_ERROR;
    std::int32_t made = ucol_nextSortKeyPart(collator_, &characters, state,
                                             reinterpret_cast<std::uint8_t*>(out.data() + at), kPart, &error);
    if (U_FAILURE(error)) made = 0;
    out.resize(at + static_cast<std::size_t>(made));
    if (made < kPart) return;
  }
}

}  // namespace tarnlow
