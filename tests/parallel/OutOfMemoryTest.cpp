// A parallel search that runs out of memory: a run whose threads cannot get memory is
// finished by the one-thread search with exactly the rows RunSearch gives, each
// once; a sink that runs out, or a one-thread search that does, ends the call with
// std::bad_alloc; under an address-space limit fewer threads start and the rows stay.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdint>
#include <fstream>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "search/ParallelSearch.h"
#include "search/SearchRun.h"
#include "tests/hostile/IsolatedRun.h"
#include "tests/hostile/RowPacking.h"
#include "tests/support/Escaped.h"
#include "tests/support/RecordingSink.h"
#include "tests/support/TempDir.h"

namespace pelkin {
namespace {

using test::RecordingSink;
using test::TempDir;

constexpr int kFiles = 40;

// kFiles files of matching lines (file i has i + 1 of them) in one folder.
SearchRequest TreeOfRows(const TempDir& dir)
{
    for (int i = 0; i < kFiles; ++i) {
        std::string lines;
        for (int line = 0; line <= i; ++line)
            lines += "needle " + std::to_string(i) + " " + std::to_string(line) + "\n";
        std::string name = "f";  // built in steps: gcc 12 warns wrongly on "f" + std::string
        name += std::to_string(i);
        dir.WriteFile(name + ".txt", lines);
    }
    return SearchRequest{"needle", dir.Path(), "*", true, false};
}

std::vector<std::string> OneThreadRows(const SearchRequest& request)
{
    RecordingSink sink;
    RunSearch(request, sink);
    return sink.rows;
}

// Before the reads of a file whose name ends in `name`, throws std::bad_alloc the
// first `times` times (as an allocation that fails on the thread that reads it).
SearchSettings FailingAt(std::string name, int times, std::mutex& lock, int& thrown)
{
    SearchSettings settings;
    settings.readHook = [name, times, &lock, &thrown](std::string_view path, std::uint64_t) {
        const std::lock_guard guard(lock);
        if (path.ends_with(name) && thrown < times) {
            ++thrown;
            throw std::bad_alloc();
        }
    };
    return settings;
}

class ThreadsOutOfMemory : public ::testing::TestWithParam<const char*> {};

TEST_P(ThreadsOutOfMemory, TheOneThreadSearchGivesTheRestOfTheRowsEachOnce)
{
    const TempDir dir;
    const SearchRequest request = TreeOfRows(dir);
    std::mutex lock;
    int thrown = 0;
    RecordingSink sink;
    ParallelReport report;

    RunParallelSearch(request, sink, FailingAt(GetParam(), 1, lock, thrown), ParallelSettings{.threads = 8, .report = &report});

    EXPECT_EQ(thrown, 1);
    EXPECT_TRUE(report.outOfMemory);
    EXPECT_EQ(test::FirstDifference(sink.rows, OneThreadRows(request)), "");
}

// The file whose reading fails first, last or in between in walk order.
INSTANTIATE_TEST_SUITE_P(FileThatFails, ThreadsOutOfMemory, ::testing::Values("/f0.txt", "/f17.txt", "/f39.txt"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             const std::string_view name(info.param);
                             return std::string(name.substr(1, name.size() - 5));
                         });

TEST(OutOfMemory, ASinkOutOfMemoryEndsTheCallWithoutARowTwice)
{
    const TempDir dir;
    const SearchRequest request = TreeOfRows(dir);
    struct FullSink : RecordingSink {
        void AddFileRow(std::string_view rowText, std::size_t firstFieldLength) override
        {
            if (rows.size() == 5)
                throw std::bad_alloc();
            RecordingSink::AddFileRow(rowText, firstFieldLength);
        }
    } full;

    EXPECT_THROW(RunParallelSearch(request, full, {}, ParallelSettings{.threads = 8}), std::bad_alloc);
    const std::vector<std::string> want = OneThreadRows(request);
    EXPECT_EQ(test::FirstDifference(full.rows, std::vector<std::string>(want.begin(), want.begin() + 5)), "");
}

TEST(OutOfMemory, OneThreadOutOfMemoryEndsTheCall)
{
    const TempDir dir;
    const SearchRequest request = TreeOfRows(dir);
    std::mutex lock;
    int thrown = 0;
    RecordingSink sink;

    EXPECT_THROW(RunParallelSearch(request, sink, FailingAt("/f3.txt", 2, lock, thrown), ParallelSettings{.threads = 8}),
                 std::bad_alloc);
    EXPECT_EQ(thrown, 2);
}

// Bytes mapped by this process now.
std::uint64_t MappedNow()
{
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    statm >> pages;
    return pages * 4096;
}

TEST(OutOfMemory, UnderAnAddressSpaceLimitFewerThreadsGiveTheSameRows)
{
    if (hostile::SanitizedBuild())
        GTEST_SKIP() << "the sanitizers map more address space than any limit would leave";
    const TempDir dir;
    const SearchRequest request = TreeOfRows(dir);
    const hostile::IsolatedOutcome outcome = hostile::RunIsolated({}, [&] {
        // Room for the one-thread search and a few threads, not for 64 of them.
        const rlim_t room = MappedNow() + (300ULL << 20);
        const rlimit limit{room, room};
        if (setrlimit(RLIMIT_AS, &limit) != 0)
            return std::string("setrlimit failed");
        RecordingSink sink;
        ParallelReport report;
        RunParallelSearch(request, sink, {}, ParallelSettings{.threads = 64, .report = &report});
        return std::to_string(report.workers) + '\0' + hostile::PackRows(sink.rows);
    });

    ASSERT_EQ(outcome.end, hostile::ChildEnd::Returned) << outcome.description;
    const std::size_t cut = outcome.output.find('\0');
    ASSERT_NE(cut, std::string::npos) << outcome.output;
    EXPECT_LT(std::stoi(outcome.output.substr(0, cut)), 64);
    EXPECT_EQ(test::FirstDifference(hostile::UnpackRows(std::string_view(outcome.output).substr(cut + 1)),
                                    OneThreadRows(request)),
              "");
}

}  // namespace
}  // namespace pelkin
