#include "base/collation.h"

#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/uiter.h>
#include <unicode/uset.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <utility>

namespace tarnlow {
namespace {

// A text longer than ICU's lengths reach is cut there: no value of a line comes close.
std::int32_t icu_length(std::string_view utf8) {
  return static_cast<std::int32_t>(std::min<std::size_t>(utf8.size(), std::numeric_limits<std::int32_t>::max()));
}

constexpr std::size_t kPlaneEnd = 0x10000;
// What the sort key of a character ordered by one weight alone holds after that
// weight's bytes: the level separator, one common secondary weight, the
// separator, one common tertiary weight, and the terminating zero. A character
// of two weights would show a run of two common weights (06), and one that
// differs by accent, letter case or width another weight than 05.
constexpr std::array<std::uint8_t, 5> kOneCommonWeight = {0x01, 0x05, 0x01, 0x05, 0x00};
// A rank's two bytes each run from 1 to 255.
constexpr std::size_t kMostRanks = 255 * 255;

// Whether texts of this character and others may be keyed character by
// character: it is no surrogate and no combining character, so that such texts
// need no normalising, and the collator gives it one weight that alone tells it
// apart. The primary weight's bytes go into `primary`.
bool has_one_weight(const UCollator* collator, char32_t c, std::string& primary) {
  const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
  if (surrogate || u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_LEAD_CANONICAL_COMBINING_CLASS) != 0 ||
      u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_TRAIL_CANONICAL_COMBINING_CLASS) != 0) {
    return false;
  }
  const auto unit = static_cast<UChar>(c);
  std::array<std::uint8_t, 64> key{};
  const std::int32_t length = ucol_getSortKey(collator, &unit, 1, key.data(), static_cast<std::int32_t>(key.size()));
  const auto tail = static_cast<std::int32_t>(kOneCommonWeight.size());
  if (length <= tail || length > static_cast<std::int32_t>(key.size()) ||
      !std::equal(kOneCommonWeight.begin(), kOneCommonWeight.end(), key.begin() + (length - tail))) {
    return false;
  }
  primary.assign(reinterpret_cast<const char*>(key.data()), static_cast<std::size_t>(length - tail));
  return true;
}

// The strings of the collator's contractions, or with `contexts` those of its
// contractions and its context-dependent mappings (a character and the text before
// it), as UTF-16; nothing when ICU cannot say.
std::optional<std::vector<std::u16string>> collator_strings(const UCollator* collator, bool contexts) {
  USet* strings = uset_openEmpty();
  UErrorCode error = U_ZERO_ERROR;
  ucol_getContractionsAndExpansions(collator, strings, nullptr, contexts, &error);
  std::vector<std::u16string> found;
  const std::int32_t items = U_SUCCESS(error) ? uset_getItemCount(strings) : 0;
  for (std::int32_t item = 0; item < items && U_SUCCESS(error); ++item) {
    std::array<UChar, 64> text{};
    UChar32 first = 0;
    UChar32 last = 0;
    const std::int32_t length =
        uset_getItem(strings, item, &first, &last, text.data(), static_cast<std::int32_t>(text.size()), &error);
    if (U_SUCCESS(error) && length > 0) found.emplace_back(text.data(), static_cast<std::size_t>(length));
  }
  uset_close(strings);
  if (U_FAILURE(error)) return std::nullopt;
  return found;
}

// The next character of well-formed UTF-8 when it lies in the Basic Multilingual
// Plane; false at the end, and before anything else, with `p` left short of `end`.
bool next_in_plane(const std::uint8_t*& p, const std::uint8_t* end, char32_t& c) {
  if (p == end) return false;
  const auto continues = [](std::uint8_t byte) { return (byte & 0xC0) == 0x80; };
  if (p[0] < 0x80) {
    c = p[0];
    p += 1;
  } else if ((p[0] & 0xE0) == 0xC0 && end - p >= 2 && continues(p[1])) {
    c = char32_t{p[0] & 0x1Fu} << 6 | (p[1] & 0x3Fu);
    if (c < 0x80) return false;
    p += 2;
  } else if ((p[0] & 0xF0) == 0xE0 && end - p >= 3 && continues(p[1]) && continues(p[2])) {
    c = char32_t{p[0] & 0x0Fu} << 12 | char32_t{p[1] & 0x3Fu} << 6 | (p[2] & 0x3Fu);
    if (c < 0x800) return false;
    p += 3;
  } else {
    return false;
  }
  return true;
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

const RankedCharacters& RankedCharacters::table() {
  static const RankedCharacters table;
  return table;
}

RankedCharacters::RankedCharacters() {
  UErrorCode error = U_ZERO_ERROR;
  UCollator* collator = ucol_open("zh", &error);
  if (U_FAILURE(error)) {
    ucol_close(collator);
    return;
  }
  std::vector<std::string> primaries(kPlaneEnd);
  std::vector<bool> one_weight(kPlaneEnd, false);
  for (char32_t c = 1; c < kPlaneEnd; ++c) one_weight[c] = has_one_weight(collator, c, primaries[c]);
  const auto contractions = collator_strings(collator, false);
  const auto with_contexts = collator_strings(collator, true);
  ucol_close(collator);
  if (!contractions || !with_contexts) return;
  // Only strings of characters that would otherwise have ranks matter. A
  // character whose weight depends on the text before it has none; nor has one
  // that begins a contraction of three or more; one that begins contractions of
  // two keeps its own weight wherever the next character makes none.
  const auto all_ranked = [&](const std::u16string& text) {
    return std::all_of(text.begin(), text.end(), [&](char16_t unit) { return one_weight[unit]; });
  };
  for (const std::u16string& text : *with_contexts) {
    const bool contraction = std::find(contractions->begin(), contractions->end(), text) != contractions->end();
    if (!contraction && all_ranked(text)) one_weight[text.back()] = false;
  }
  for (const std::u16string& text : *contractions) {
    if (!all_ranked(text)) continue;
    if (text.size() == 2) {
      contraction_pairs_.emplace_back(text[0], text[1]);
    } else {
      one_weight[text.front()] = false;
    }
  }
  std::sort(contraction_pairs_.begin(), contraction_pairs_.end());
  begins_contraction_.assign(kPlaneEnd, false);
  for (const auto& pair : contraction_pairs_) begins_contraction_[pair.first] = true;

  // Single characters of one weight order as the bytes of their weights do, as
  // the sort keys they begin order: equal weights share a rank.
  std::vector<char32_t> ranked;
  for (char32_t c = 1; c < kPlaneEnd; ++c) {
    if (one_weight[c]) ranked.push_back(c);
  }
  std::stable_sort(ranked.begin(), ranked.end(), [&](char32_t a, char32_t b) { return primaries[a] < primaries[b]; });
  ranks_.assign(kPlaneEnd, 0);
  std::size_t rank = 0;
  for (std::size_t i = 0; i < ranked.size(); ++i) {
    if (i == 0 || primaries[ranked[i]] != primaries[ranked[i - 1]]) ++rank;
    if (rank > kMostRanks) break;
    ranks_[ranked[i]] = static_cast<std::uint16_t>((1 + (rank - 1) / 255) << 8 | (1 + (rank - 1) % 255));
  }
}

std::optional<std::size_t> RankedCharacters::key_part(std::string_view utf8, std::size_t from,
                                                      std::span<std::uint8_t> out) const {
  if (ranks_.empty()) return std::nullopt;
  std::size_t got = 0;
  std::size_t at = 0;  // where the next character's bytes stand in the key
  const auto* p = reinterpret_cast<const std::uint8_t*>(utf8.data());
  const auto* const end = p + utf8.size();
  char32_t c = 0;
  const bool first = next_in_plane(p, end, c);
  if (!first && p != end) return std::nullopt;
  for (bool more = first; more;) {
    const std::uint16_t rank = ranks_[c];
    if (rank == 0) return std::nullopt;
    const char32_t current = c;
    more = next_in_plane(p, end, c);
    if (!more && p != end) return std::nullopt;
    if (more && begins_contraction_[current] &&
        std::binary_search(contraction_pairs_.begin(), contraction_pairs_.end(),
                           std::pair(static_cast<char16_t>(current), static_cast<char16_t>(c)))) {
      return std::nullopt;
    }
    if (at + 2 > from && got < out.size()) {
      if (at >= from) out[got++] = static_cast<std::uint8_t>(rank >> 8);
      if (got < out.size()) out[got++] = static_cast<std::uint8_t>(rank & 0xFF);
    }
    at += 2;
  }
  return got;
}

}  // namespace tarnlow
