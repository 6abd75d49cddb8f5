// A file that reports size 0 is read to its end, but no further than 64 MiB:
// /proc/PID/pagemap reports 0 and holds 256 GiB. On both searches.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "search/SearchRun.h"
#include "search/TextFile.h"
#include "tests/support/RecordingSink.h"
#include "tests/support/SearchRunners.h"
#include "tests/support/TempDir.h"

namespace pelkin {
namespace {

// Reads the open file to its end; returns how many bytes that was.
std::uint64_t BytesToEnd(TextFile& file)
{
    static char buffer[1 << 20];
    std::uint64_t total = 0;
    while (const std::size_t got = file.Read(buffer, sizeof buffer))
        total += got;
    return total;
}

TEST(UnsizedFile, IsReadNoFurtherThanTheLimit)
{
    TextFile file;
    ASSERT_TRUE(file.Open("/proc/self/pagemap"));
    EXPECT_EQ(BytesToEnd(file), TextFile::UNSIZED_READ_LIMIT);
    EXPECT_TRUE(file.ReadToSize());

    // A small generated file still ends at its own end.
    ASSERT_TRUE(file.Open("/proc/self/status"));
    const std::uint64_t total = BytesToEnd(file);
    EXPECT_GT(total, 0u);
    EXPECT_LT(total, TextFile::UNSIZED_READ_LIMIT);
}

TEST(UnsizedFile, EndsTheFileInBothSearches)
{
    test::TempDir dir;
    ASSERT_EQ(symlink("/proc/self/pagemap", (dir / "pagemap").c_str()), 0);
    dir.WriteFile("after.txt", "needle\n");
    for (const test::SearchRunner& runner : test::SEARCH_RUNNERS) {
        std::atomic<std::uint64_t> lastOffset{0};
        SearchSettings settings;
        settings.readHook = [&](std::string_view path, std::uint64_t offset) {
            if (path.ends_with("pagemap"))
                lastOffset = std::max<std::uint64_t>(lastOffset, offset);
        };
        test::RecordingSink sink;
        const SearchRequest request{"needle", dir.Path(), "*", true, false};
        runner.run(request, sink, settings);
        EXPECT_GT(lastOffset.load(), 0u) << runner.name;
        EXPECT_LT(lastOffset.load(), TextFile::UNSIZED_READ_LIMIT) << runner.name;
        EXPECT_EQ(sink.rows, std::vector<std::string>{dir / "after.txt\x01" "1\x01needle\n"}) << runner.name;
    }
}

}  // namespace
}  // namespace pelkin
