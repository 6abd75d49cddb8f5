/*
 * Asks the processor which vector widths it can run and limits a wanted width to the widest of
 * them. The answers rest on VectorWidth being declared narrowest first, since widths are compared
 * with <=.
 */
#include "search/Vectorization.h"

namespace pelkin {

VectorWidth WidestVectorWidth()
{
#if PELKIN_X86_VECTORS
    __builtin_cpu_init();  // also right when asked before the program's constructors ran
    // The three features are asked for together; without BMI1 or POPCNT an AVX2 processor falls
    // back to Sse2.
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("popcnt"))
        return VectorWidth::Avx2;
    if (__builtin_cpu_supports("sse2"))
        return VectorWidth::Sse2;
#endif
    return VectorWidth::Plain;
}

VectorWidth RunnableVectorWidth(VectorWidth wanted)
{
    const VectorWidth widest = WidestVectorWidth();
    return wanted <= widest ? wanted : widest;
}

std::vector<VectorWidth> RunnableVectorWidths()
{
    std::vector<VectorWidth> widths;
    for (VectorWidth width : {VectorWidth::Plain, VectorWidth::Sse2, VectorWidth::Avx2}) {
        if (width <= WidestVectorWidth())
            widths.push_back(width);
    }
    return widths;
}

const char* VectorWidthName(VectorWidth width)
{
    switch (width) {
    case VectorWidth::Plain:
        return "plain";
    case VectorWidth::Sse2:
        return "sse2";
    case VectorWidth::Avx2:
        return "avx2";
    }
    return "plain";
}

}  // namespace pelkin
