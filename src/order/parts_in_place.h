#pragma once

#include <cstddef>
#include <span>
#include <utility>

namespace tarnlow {

// Moves each item into its part, in place, as a radix sort does: `starts` holds
// where each part begins and, last, where the items end (as counted by
// `part_of`), and `next` starts as a copy of all but its last and is moved on to
// where each part ends. Each item is carried to the next free place of its part
// and the item found there carried on in turn, until one belongs where the
// carrying began; every item moves once.
template <typename Item, typename PartOf>
void move_into_parts(Item* items, std::span<const std::size_t> starts, std::span<std::size_t> next, PartOf part_of) {
  for (std::size_t part = 0; part < next.size(); ++part) {
    while (next[part] < starts[part + 1]) {
      Item carried = items[next[part]];
      for (std::size_t home = part_of(carried); home != part; home = part_of(carried)) {
        std::swap(carried, items[next[home]++]);
      }
      items[next[part]++] = carried;
    }
  }
}

}  // namespace tarnlow
