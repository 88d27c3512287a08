#pragma once

#include <string_view>

namespace tarnlow {

// The number a code-page-936 text begins with, as the numeric filter operators
// read it: full-width ASCII forms count as their ASCII characters and the
// ideographic space as a blank; after leading blanks, the longest leading
// decimal floating-point number; 0 when the text does not begin with one.
// Independent of the C library's locale.
double number_of_text(std::string_view text);

}  // namespace tarnlow
