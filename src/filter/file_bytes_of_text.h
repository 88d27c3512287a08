#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/encoding_code.h"

namespace tarnlow {

// A typed text (UTF-8) as the document's bytes, where finding those bytes is
// needed for the text to show in a field: when every character of the text has
// one byte form in the document, and it is none that a broken sequence shows
// (U+FFFD). In UTF-8 a well-formed text then never matches across the edge of a
// broken sequence, and a field equals it only when nothing in it is broken. In
// code page 936 a field equals the text's bytes exactly when its display text
// equals the text, and a field whose bytes lack the text's bytes never shows the
// text; but the bytes may also be found across characters (after a lead byte that
// starts none, or in a pair of characters), so a find there is only a candidate.
// Nothing when the text has no such form: one that code page 936 holds only in
// four bytes or not at all, one that holds a private-use character, or one that
// shows U+FFFD.
std::optional<std::string> file_bytes_of_text(std::string_view text, EncodingCode encoding);

// Whether the display text of a field (the document's bytes, up to a NUL byte)
// holds the text whose bytes file_bytes_of_text gave as `text_bytes`: in UTF-8
// where the field's bytes hold them; in code page 936 where they are found at the
// start of one of the field's characters, as its display text reads them, which
// spares decoding the field.
bool display_holds(std::string_view field, std::string_view text_bytes, EncodingCode encoding);

}  // namespace tarnlow
