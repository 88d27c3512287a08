#pragma once

#include <cstdint>

namespace tarnlow {

// Called by every operation that is about to replace the table's rows; returns
// the operation's claim.
std::uint64_t claim_table();
// Dispatches pending events and answers whether the claim still holds, that is
// whether no operation run meanwhile has replaced the table's rows.
bool dispatch_and_keep_table(std::uint64_t claim);

// Takes the table over and removes all its rows and columns; a new table starts
// in file order.
void empty_table();

}  // namespace tarnlow
