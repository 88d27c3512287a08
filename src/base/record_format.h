#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/encoding_code.h"

namespace tarnlow {

// How a document's characters are told apart. In code page 936 a byte from 0x80
// up and the byte after it are one character (a GB18030 four-byte sequence is two
// such pairs). In UTF-8 an ASCII byte is always a character of its own.
enum class CharacterRule { code_page_936, utf8 };

CharacterRule character_rule_of(EncodingCode encoding);

// How a document's bytes fall into records and fields: the separator, one
// character as the document's own bytes, and the rule that tells its characters
// apart. A separator is never the double quote, CR or LF.
struct RecordFormat {
  std::string separator = ",";
  CharacterRule characters = CharacterRule::utf8;

  friend bool operator==(const RecordFormat&, const RecordFormat&) = default;
};

// Whether the separator's first byte can also be the second byte of a character,
// so that a byte equal to it separates only where a character starts: in code page
// 936, a byte from 0x40 up ("|" and "\" among them), or a digit (GB18030 four-byte
// sequences hold digits). Comma, tab, semicolon, the quote, CR and LF never are.
bool separator_needs_character_check(const RecordFormat& format);

// Whether two formats cut every content into the same records. Records end only at
// line ends outside quotes, so without quotes they are the lines whatever the
// format; with quotes they can differ unless the separators are found alike.
bool finds_same_records(const RecordFormat& one, const RecordFormat& other);

// The separator a text typed into the separator box names, as UTF-8: one
// character, where "\t", "Tab" (in any letter case) and a TAB character all mean
// the tab. Nothing for any other text, and for the double quote, CR, LF and NUL,
// which cannot separate fields.
std::optional<std::string> typed_separator(std::string_view typed);

// How the separator box shows a separator (UTF-8): the tab as "\t", any other
// character as itself.
std::string separator_box_text(std::string_view separator);

// The separator (UTF-8) as a document in this encoding holds it; nothing when the
// encoding has no form for it.
std::optional<std::string> separator_in_document(std::string_view separator, EncodingCode encoding);

}  // namespace tarnlow
