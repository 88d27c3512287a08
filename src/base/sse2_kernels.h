#pragma once

// Every SSE2 kernel has a plain twin that gives the same results; this decides
// which of the two is compiled. The SSE2 ones are taken wherever the compiler
// targets SSE2 (every x86-64), unless the build asks for the plain ones alone
// (the CMake option TARNLOW_PLAIN_KERNELS), so that an x86-64 machine also tests
// the path that ARM64 and every other processor take. A file that tests
// TARNLOW_SSE2_KERNELS must include this header, or it silently gets the plain path.
#if defined(__SSE2__) && !defined(TARNLOW_PLAIN_KERNELS)
#define TARNLOW_SSE2_KERNELS 1
#include <emmintrin.h>
#endif
