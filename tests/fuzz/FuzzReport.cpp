/*
 * Writes the label, the engine's list and the reference list to stderr, in that order, then ends
 * the process.
 */
#include "tests/fuzz/FuzzReport.h"

#include <cstdio>
#include <cstdlib>

#include "tests/support/Escaped.h"

namespace pelkin::fuzz {

namespace {

void PrintList(const char* name, const std::vector<std::string>& items)
{
    // The count tells an empty list from one that holds a single empty string.
    std::fprintf(stderr, "%s (%zu):\n", name, items.size());
    for (const auto& item : items)
        std::fprintf(stderr, "  \"%s\"\n", test::Escaped(item).c_str());
}

}  // namespace

void ReportMismatch(std::string_view what, const std::vector<std::string>& got,
                    const std::vector<std::string>& want)
{
    std::fprintf(stderr, "MISMATCH: %s\n", test::Escaped(what).c_str());
    PrintList("engine", got);
    PrintList("reference", want);
    std::abort();
}

}  // namespace pelkin::fuzz
