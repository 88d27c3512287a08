#pragma once

namespace tarnlow {

// Whether a table that grows found the memory it asked for. Running out is an
// answer, not an exception: the load, the filter and the table report it.
enum class BufferStatus { ok, out_of_memory };

}  // namespace tarnlow
