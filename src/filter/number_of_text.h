#pragma once

#include <string_view>

#include "base/encoding_code.h"

namespace tarnlow {

// The number a text begins with, as the numeric filter operators read it:
// full-width ASCII forms (U+FF01 to U+FF5E) count as their ASCII characters and
// the ideographic space (U+3000) as a blank, whether the text is UTF-8 or code page
// 936; after leading blanks, the longest leading decimal floating-point number;
// 0 when the text does not begin with one. Independent of the C library's locale.
double number_of_text(std::string_view text, EncodingCode encoding);

}  // namespace tarnlow
