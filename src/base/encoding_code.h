#pragma once

namespace tarnlow {

// What a document's bytes are: undecided until detection or a forced encoding
// says; UTF-16 is recognised but not shown.
enum class EncodingCode : int { undecided = 0, utf8 = 1, utf16_le = 2, utf16_be = 3, ansi = 4 };

}  // namespace tarnlow
