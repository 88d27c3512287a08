// The conversions on any bytes: ansi_to_utf8 reads code page 936 as the project's
// data file and glibc's GB18030 converter read it, utf8_repaired gives one U+FFFD
// per maximal ill-formed subpart, both give well-formed UTF-8, what utf8_in_ansi
// gives comes back through ansi_to_utf8, and appending a view of the output
// string to itself works.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/text_conversion.h"
#include "fuzz_check.h"
#include "shared/conversion_reference.h"
#include "well_formed_utf8.h"

namespace {

using namespace tarnlow::reference;

// Whether every byte of the text is a one-byte character or the lead of a two-byte one.
bool one_and_two_byte_characters(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (cp936_data().single[b]) {
      i += 1;
    } else if (i + 1 < text.size() && cp936_data().pairs[b << 8 | static_cast<unsigned char>(text[i + 1])]) {
      i += 2;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string_view text = before_nul(bytes);

  const std::string from_ansi = tarnlow::ansi_to_utf8(bytes);
  FUZZ_CHECK(tarnlow::fuzz::well_formed_utf8(from_ansi));
  FUZZ_CHECK(from_ansi == utf8_of(reference_ansi_code_points(bytes)));

  const std::string repaired = tarnlow::utf8_repaired(bytes);
  const std::u32string code_points = reference_utf8_code_points(bytes);
  const std::string expected_repair = utf8_of(code_points);
  FUZZ_CHECK(tarnlow::fuzz::well_formed_utf8(repaired));
  FUZZ_CHECK(repaired == expected_repair);
  FUZZ_CHECK(tarnlow::utf8_repaired(repaired) == repaired);

  // Bytes come from utf8_in_ansi exactly when the text is UTF-8 whose every
  // character code page 936 holds, and they read back as that text.
  bool held = repaired == text;
  for (const char32_t cp : code_points) held = held && cp936_data().holds(cp);
  const std::optional<std::string> in_ansi = tarnlow::utf8_in_ansi(text);
  FUZZ_CHECK(in_ansi.has_value() == held);
  if (in_ansi) FUZZ_CHECK(tarnlow::ansi_to_utf8(*in_ansi) == text);
  // Code page 936 text of one- and two-byte characters comes back unchanged: the
  // data file maps one to one.
  if (one_and_two_byte_characters(text)) FUZZ_CHECK(tarnlow::utf8_in_ansi(from_ansi) == text);

  // The input may be a view into the very string that receives the output.
  std::string grown(bytes);
  tarnlow::append_ansi_as_utf8(grown, grown);
  FUZZ_CHECK(grown == std::string(bytes) + from_ansi);
  grown.assign(bytes);
  tarnlow::append_utf8_repaired(grown, grown);
  FUZZ_CHECK(grown == std::string(bytes) + repaired);
  return 0;
}
