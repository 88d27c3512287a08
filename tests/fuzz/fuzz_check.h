#pragma once

#include <cstdio>
#include <cstdlib>

// A property a fuzz target holds its code to. A broken one aborts with the
// condition named: libFuzzer then keeps the input as a crash, and the replay
// program fails its test.
#define FUZZ_CHECK(condition) \
  ((condition) ? static_cast<void>(0) : ::tarnlow::fuzz::property_broken(#condition, __FILE__, __LINE__))

namespace tarnlow::fuzz {

[[noreturn]] inline void property_broken(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: property broken: %s\n", file, line, condition);
  std::abort();
}

}  // namespace tarnlow::fuzz
