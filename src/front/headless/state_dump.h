#pragma once

#include <nlohmann/json.hpp>

namespace tarnlow {

class HeadlessToolkit;

enum class DumpDetail { full, summary };

// The window's state and the document's flags, texts in UTF-8. Takes the
// messages, tooltips and part-0 status texts shown since the previous dump.
nlohmann::ordered_json dump_state(HeadlessToolkit& window, DumpDetail detail);

}  // namespace tarnlow
