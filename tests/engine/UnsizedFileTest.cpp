// A file that reports size 0 is read to its end, but no further than 64 MiB:
// /proc/PID/pagemap reports 0 and holds 256 GiB. On both searches.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "search/ParallelSearch.h"
#include "search/SearchRun.h"
#include "search/TextFile.h"
#include "tests/support/RecordingSink.h"
#include "tests/support/TempDir.h"

namespace pelkin {
namespace {

TEST(UnsizedFile, IsReadNoFurtherThanTheLimit)
{
    TextFile file;
    ASSERT_TRUE(file.Open("/proc/self/pagemap"));
    static char buffer[1 << 20];
    std::uint64_t total = 0;
    while (const std::size_t got = file.Read(buffer, sizeof buffer))
        total += got;
    EXPECT_EQ(total, TextFile::UNSIZED_READ_LIMIT);
    EXPECT_TRUE(file.ReadToSize());

    // A small generated file still ends at its own end.
    ASSERT_TRUE(file.Open("/proc/self/status"));
    total = 0;
    while (const std::size_t got = file.Read(buffer, sizeof buffer))
        total += got;
    EXPECT_GT(total, 0u);
    EXPECT_LT(total, TextFile::UNSIZED_READ_LIMIT);
}

TEST(UnsizedFile, EndsTheFileInBothSearches)
{
    test::TempDir dir;
    ASSERT_EQ(symlink("/proc/self/pagemap", (dir / "pagemap").c_str()), 0);
    dir.WriteFile("after.txt", "needle\n");
    for (const int threads : {1, 4}) {
        std::atomic<std::uint64_t> lastOffset{0};
        SearchSettings settings;
        settings.readHook = [&](std::string_view path, std::uint64_t offset) {
            if (path.ends_with("pagemap"))
                lastOffset = std::max<std::uint64_t>(lastOffset, offset);
        };
        test::RecordingSink sink;
        const SearchRequest request{"needle", dir.Path(), "*", true, false};
        if (threads == 1)
            RunSearch(request, sink, settings);
        else
            RunParallelSearch(request, sink, settings, ParallelSettings{.threads = threads});
        EXPECT_GT(lastOffset.load(), 0u) << threads;
        EXPECT_LT(lastOffset.load(), TextFile::UNSIZED_READ_LIMIT) << threads;
        EXPECT_EQ(sink.rows, std::vector<std::string>{dir / "after.txt\x01" "1\x01needle\n"}) << threads;
    }
}

}  // namespace
}  // namespace pelkin
