#pragma once

#include <cstdint>

namespace tarnlow {

// Counts the well-formed multi-byte sequences in whole 64-byte blocks of
// well-formed UTF-8 from p on, and returns where it stopped: at the first block
// that holds anything ill-formed (or that it cannot judge), moved back to the start
// of a sequence the last good block left unfinished. p must start a character.
// Where the processor cannot do it quickly, it stops at once and counts nothing:
// the caller's careful walk over each sequence gives the same counts, only slower.
const std::uint8_t* count_well_formed_blocks(const std::uint8_t* p, const std::uint8_t* end, std::int64_t& well_formed);

}  // namespace tarnlow
