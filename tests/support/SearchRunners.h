#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>

#include "search/SearchRun.h"
#include "search/Vectorization.h"

namespace pelkin::test {

// One way of running a whole search. Every entry point that must give exactly the
// rows RunSearch gives, calling the settings' read hook before each read of a file,
// has a line in SEARCH_RUNNERS, and the suites over it test each one alike. A read
// hook may be called from several threads at once (for different files), so the
// hooks of those suites lock what they share.
struct SearchRunner {
    const char* name;  // part of test names: letters, digits and '_' only
    bool (*run)(const SearchRequest& request, RowSink& sink, const SearchSettings& settings);
};

inline constexpr SearchRunner SEARCH_RUNNERS[] = {
    {"RunSearch", [](const SearchRequest& request, RowSink& sink, const SearchSettings& settings) {
         return RunSearch(request, sink, settings);
     }},
};

// Shows a runner by its name in failure messages.
inline void PrintTo(const SearchRunner& runner, std::ostream* out)
{
    *out << runner.name;
}

// Names a test of a suite over Combine(ValuesIn(SEARCH_RUNNERS), EveryRunnableWidth()),
// as in "RunSearch_avx2".
inline std::string RunnerAndWidthName(const ::testing::TestParamInfo<std::tuple<SearchRunner, VectorWidth>>& info)
{
    return std::string(std::get<0>(info.param).name) + "_" + VectorWidthName(std::get<1>(info.param));
}

}  // namespace pelkin::test
