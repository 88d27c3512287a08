#pragma once

#include <cstdint>

namespace tarnlow::bench {

// SplitMix64: a tiny, fast generator whose sequence is fixed by its seed on every
// platform and standard library, unlike the distributions of <random>.
class SplitMix {
 public:
  explicit SplitMix(std::uint64_t seed) : state_(seed) {}

  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
    z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
    return z ^ (z >> 31);
  }

  // A number in [0, bound), by multiplying rather than dividing; the bias is far
  // below anything a benchmark can notice.
  std::uint32_t below(std::uint32_t bound) { return static_cast<std::uint32_t>(((next() >> 32) * bound) >> 32); }

 private:
  std::uint64_t state_;
};

}  // namespace tarnlow::bench
