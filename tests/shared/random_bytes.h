#pragma once

#include <cstddef>
#include <random>
#include <string>

namespace tarnlow::testing {

// Bytes of every value, the same for the same seed.
inline std::string random_bytes(std::size_t size, unsigned seed) {
  std::mt19937 generator(seed);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string bytes(size, '\0');
  for (char& b : bytes) b = static_cast<char>(byte(generator));
  return bytes;
}

}  // namespace tarnlow::testing
