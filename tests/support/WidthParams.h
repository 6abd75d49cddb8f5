#pragma once

// Suites that run once per vector width this machine runs (plain, SSE2, AVX2), so
// that on a machine with AVX2 the narrower loops are tested too.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>

#include "search/Vectorization.h"

namespace pelkin {

// Shows a width by its name in failure messages.
inline void PrintTo(VectorWidth width, std::ostream* out)
{
    *out << VectorWidthName(width);
}

namespace test {

// The values of a suite over every runnable width.
inline auto EveryRunnableWidth()
{
    return ::testing::ValuesIn(RunnableVectorWidths());
}

// Names a test of a suite over widths alone: "plain", "sse2", "avx2".
inline std::string WidthName(const ::testing::TestParamInfo<VectorWidth>& info)
{
    return VectorWidthName(info.param);
}

// Names a test of a suite over Combine(a table of cases, EveryRunnableWidth()): the
// case's place in its table and the width, as in "3_sse2".
template <class Case>
std::string CaseAndWidthName(const ::testing::TestParamInfo<std::tuple<Case, VectorWidth>>& info)
{
    const std::size_t widths = RunnableVectorWidths().size();
    return std::to_string(info.index / widths) + "_" + VectorWidthName(std::get<1>(info.param));
}

}  // namespace test
}  // namespace pelkin
