// Encoding detection on any content, held against plain references that share no
// code with it: the census, fed in slices of random sizes and merged from two
// parts, counts what a one-byte-at-a-time reading of Table 3-7 counts; stopping
// early for an announced size never changes its answer; detect_encoding tests the
// marks, then the UTF-16 rule on the first bytes, then the census; 8-bit text is
// never taken for UTF-16, and ASCII written as UTF-16 always is.
//
// Input: one byte that seeds the slice sizes and the cut, then the content.

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "loading/encoding_detection.h"
#include "shared/encoding_reference.h"
#include "shared/utf8_reference.h"

namespace {

using tarnlow::EncodingCode;
namespace reference = tarnlow::reference;

tarnlow::Utf8Census census_in_slices(std::string_view content, std::minstd_rand& random, std::int64_t expected = 0) {
  tarnlow::Utf8Census census(expected);
  for (std::size_t offset = 0; offset < content.size();) {
    const std::size_t slice = random() % 9;  // empty slices too
    census.feed(content.substr(offset, slice));
    offset += slice;
  }
  return census;
}

// UTF-16 little-endian units of printable ASCII, one for each input byte.
std::string ascii_as_utf16le(std::string_view bytes) {
  std::string units;
  for (char c : bytes) {
    units.push_back(static_cast<char>(0x20 + static_cast<unsigned char>(c) % 0x5F));
    units.push_back('\0');
  }
  return units;
}

bool is_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::minstd_rand random(data[0] + 1u);
  const std::string_view content(reinterpret_cast<const char*>(data) + 1, size - 1);
  const reference::Utf8Reading reading = reference::read_as_utf8(content);

  const tarnlow::Utf8Census census = census_in_slices(content, random);
  FUZZ_CHECK(census.well_formed() == reading.well_formed_multibyte);
  FUZZ_CHECK(census.ill_formed() == reading.ill_formed);
  const auto announced = static_cast<std::int64_t>(content.size());
  FUZZ_CHECK(census_in_slices(content, random, announced).says_utf8() == reference::says_utf8(reading));

  // Two parts counted apart and merged, cut where the load cuts: before a byte that
  // continues no sequence.
  std::size_t cut = content.empty() ? 0 : random() % (content.size() + 1);
  while (cut < content.size() && is_continuation(content[cut])) ++cut;
  tarnlow::Utf8Census first = census_in_slices(content.substr(0, cut), random);
  if (cut < content.size()) first.close_before_more();
  first.then(census_in_slices(content.substr(cut), random));
  FUZZ_CHECK(first.well_formed() == reading.well_formed_multibyte);
  FUZZ_CHECK(first.ill_formed() == reading.ill_formed);

  FUZZ_CHECK(tarnlow::detect_encoding(content, census) == reference::detected_encoding(content));
  const std::string_view sample = content.substr(0, tarnlow::ENCODING_SAMPLE);
  FUZZ_CHECK(tarnlow::looks_like_utf16(sample) == reference::reads_as_utf16_text(sample));
  const bool eight_bit_text = !sample.starts_with("\xFF\xFE") && sample.find('\0') == std::string_view::npos;
  if (eight_bit_text) FUZZ_CHECK(!tarnlow::looks_like_utf16(sample));

  const std::string utf16_text = ascii_as_utf16le(content.substr(0, tarnlow::ENCODING_SAMPLE / 2));
  if (!utf16_text.empty()) {
    tarnlow::Utf8Census utf16_census;
    utf16_census.feed(utf16_text);
    FUZZ_CHECK(tarnlow::detect_encoding(utf16_text, utf16_census) == EncodingCode::utf16_le);
  }
  return 0;
}
