// number_of_text against a plain reading of the same text, in both encodings: any
// bytes are read once as UTF-8 and once as code page 936.

#include <cmath>
#include <cstdint>
#include <string_view>

#include "filter/number_of_text.h"
#include "fuzz_check.h"
#include "shared/plain_number.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const tarnlow::EncodingCode encoding : {tarnlow::EncodingCode::utf8, tarnlow::EncodingCode::ansi}) {
    const double number = tarnlow::number_of_text(text, encoding);
    const double expected = tarnlow::reference::plain_number(text, encoding);
    FUZZ_CHECK(!std::isnan(number));
    FUZZ_CHECK(number == expected);
    FUZZ_CHECK(std::signbit(number) == std::signbit(expected));
  }
  return 0;
}
