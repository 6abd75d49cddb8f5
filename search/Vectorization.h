#pragma once

#include <vector>

// Whether vector loops for x86-64 are compiled at all (32-bit x86 is left out: SSE2
// is not part of its base instruction set). Elsewhere, or when built with
// PELKIN_NO_VECTORS, only the plain loops exist, with the same results.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(PELKIN_NO_VECTORS)
#define PELKIN_X86_VECTORS 1
#else
#define PELKIN_X86_VECTORS 0
#endif

namespace pelkin {

// The instruction sets a hot loop may run with, narrowest first. Every width gives
// the same results; only the speed differs. Objects that run hot loops take the
// width at construction (by default the widest this machine runs), so that tests
// can run each loop at every width the machine has.
enum class VectorWidth {
    Plain,  // byte by byte
    Sse2,   // 16 bytes a step (every x86-64 processor)
    Avx2,   // 32 bytes a step: AVX2 with BMI1 and POPCNT, as every AVX2 processor has them
};

// The widest width this build and this processor can run.
VectorWidth WidestVectorWidth();

// `wanted`, or the widest this machine can run when that is narrower.
VectorWidth RunnableVectorWidth(VectorWidth wanted);

// Every width this build and this processor can run, narrowest first.
std::vector<VectorWidth> RunnableVectorWidths();

// "plain", "sse2" or "avx2".
const char* VectorWidthName(VectorWidth width);

}  // namespace pelkin
