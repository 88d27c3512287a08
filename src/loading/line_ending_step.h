#pragma once

#include <string_view>

#include "base/document_file.h"
#include "loading/line_endings.h"

namespace tarnlow {

// The line-ending step of a load: decides the majority line end from the counts
// and records it as line_separator. Every line end already ends one line, so the
// content itself needs no rewriting.
void analyse_line_endings(const LineEndCounts& counts);

enum class MarkStep { passed, refused_utf16 };

// The byte-order-mark step: refuses UTF-16 content, which the load must end at;
// otherwise line_count becomes the exact number of lines (a UTF-8 mark is not
// part of the first line).
MarkStep check_byte_order_mark(std::string_view head, const DocumentRecords& lines);

}  // namespace tarnlow
