#pragma once

#include "loading/line_endings.h"

namespace tarnlow {

// The line-ending step of a load: decides the majority line end of content_buffer
// from its counts, rewrites every line end to it and records it as line_separator.
// False when the buffer could not grow to hold the rewritten content.
bool analyse_line_endings(const LineEndCounts& counts);

enum class MarkStep { passed, refused_utf16 };

// The byte-order-mark step: refuses UTF-16 content (the load must end there),
// removes a UTF-8 mark and sets line_count to the exact number of lines.
MarkStep strip_utf8_bom(const LineEndCounts& counts);

}  // namespace tarnlow
