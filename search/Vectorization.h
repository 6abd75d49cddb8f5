#pragma once

// Whether the engine's hot loops use the x86 vector instructions (SSE2 always,
// AVX2 when the processor has it). Elsewhere, or when built with
// PELKIN_NO_VECTORS, the same loops run on plain bytes with the same results.
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__) && !defined(PELKIN_NO_VECTORS)
#define PELKIN_X86_VECTORS 1
#else
#define PELKIN_X86_VECTORS 0
#endif
