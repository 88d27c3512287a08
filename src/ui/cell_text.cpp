/*
 * Maps a cell's text to the one-line form the table draws, and a character position in the text to
 * its place in that form.
 */
#include "ui/cell_text.h"

namespace tarnlow {

bool holds_line_break(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

std::string shown_on_one_line(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') {
      shown.push_back(text[i]);
      continue;
    }
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    shown.append(kLineBreakMark);
  }
  return shown;
}

std::int64_t shown_character(std::string_view text, std::int64_t character) {
  std::int64_t seen = 0;
  std::int64_t marks_saved = 0;
  for (std::size_t i = 0; i < text.size() && seen < character; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte & 0xC0) == 0x80) continue;  // inside a character
    // Only the LF of a CR LF counts as saved, since the pair shows as one mark: character 3 of
    // "a\r\nb" (the b) is shown at 2.
    if (byte == '\n' && i > 0 && text[i - 1] == '\r') ++marks_saved;
    ++seen;
  }
  return character - marks_saved;
}

}  // namespace tarnlow
