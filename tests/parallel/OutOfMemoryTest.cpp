// A parallel search that runs out of memory: a run whose threads cannot get memory is
// finished by the one-thread search with exactly the rows RunSearch gives, each
// once; a sink that runs out, or a one-thread search that does, ends the call with
// std::bad_alloc; under an address-space limit fewer threads start and the rows stay.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "search/BlockScanner.h"
#include "search/ParallelSearch.h"
#include "search/SearchRun.h"
#include "tests/hostile/IsolatedRun.h"
#include "tests/hostile/RowPacking.h"
#include "tests/support/Escaped.h"
#include "tests/support/RecordingSink.h"
#include "tests/support/TempDir.h"

namespace {

// Set on a thread, every later allocation of that thread fails as when memory runs out;
// g_bAllocationFailed then tells every thread that one did.
#ifndef PELKIN_TSAN
thread_local bool t_bAllocationsFail = false;
#endif
std::atomic<bool> g_bAllocationFailed{false};
std::mutex g_failedMutex;
std::condition_variable g_failedCv;

void TellAllocationFailed()
{
    const std::lock_guard lock(g_failedMutex);
    g_bAllocationFailed = true;
    g_failedCv.notify_all();
}

}  // namespace

// ThreadSanitizer would take this allocator for racy (it cannot see malloc's locks):
// its build throws from the read hook instead, at the same point.
#ifndef PELKIN_TSAN
#define PELKIN_FAILING_ALLOCATIONS 1

void* operator new(std::size_t size)
{
    if (t_bAllocationsFail) {
        TellAllocationFailed();
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

// gcc takes the free of what this operator new gave, once inlined, for a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
#pragma GCC diagnostic pop
#endif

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

// The path of a row (its first field).
std::string PathOf(const std::string& row)
{
    return row.substr(0, row.find(FIELD_SEPARATOR));
}

// The files of `rows` in the order their first rows come.
std::vector<std::string> FilesOf(const std::vector<std::string>& rows)
{
    std::vector<std::string> files;
    for (const std::string& row : rows) {
        if (files.empty() || files.back() != PathOf(row))
            files.push_back(PathOf(row));
    }
    return files;
}

// The file due is being read while another worker runs out of memory: the stop
// comes between two of its reads, so its rows end short. It must not be taken for
// complete, or the rows of the files after it, held already, would be handed on in
// place of its missing ones, and the one-thread search, which skips as many rows as
// were handed on, would then give the rest from the wrong place.
TEST(OutOfMemory, AFileTheStopCutShortIsNotHandedOnAsComplete)
{
    const TempDir dir;
    const SearchRequest request = TreeOfRows(dir);
    // The first file in walk order is made long (several reads, a few matching
    // lines in each), the eleventh is where a worker's allocations start to fail.
    const std::vector<std::string> files = FilesOf(OneThreadRows(request));
    ASSERT_EQ(files.size(), static_cast<std::size_t>(kFiles));
    const std::string longFile = files[0];
    const std::string failingFile = files[10];
    {
        std::string lines;
        for (int line = 0; lines.size() < 3 * BlockScanner::READ_SIZE + 1000; ++line)
            lines += line % 512 == 0 ? "needle long " + std::to_string(line) + "\n" : std::string(40, 'x') + "\n";
        std::ofstream(longFile, std::ios::binary | std::ios::trunc) << lines;
    }
    const std::vector<std::string> want = OneThreadRows(request);

    g_bAllocationFailed = false;
    std::atomic<bool> failing{false};
    SearchSettings settings;
    settings.readHook = [&](std::string_view path, std::uint64_t offset) {
        // Once only: the one-thread search reads the file again, on this thread.
        if (path == failingFile && !failing.exchange(true)) {
#ifdef PELKIN_FAILING_ALLOCATIONS
            t_bAllocationsFail = true;
#else
            TellAllocationFailed();
            throw std::bad_alloc();
#endif
        } else if (path == longFile && offset == BlockScanner::READ_SIZE) {
            // Its second read waits for the failure, so that the stop comes after it;
            // the bound only keeps a run that never fails from hanging the test.
            std::unique_lock lock(g_failedMutex);
            g_failedCv.wait_for(lock, std::chrono::seconds(60), [] { return g_bAllocationFailed.load(); });
        }
    };
    RecordingSink sink;
    ParallelReport report;
    RunParallelSearch(request, sink, settings, ParallelSettings{.threads = 8, .report = &report});

    EXPECT_TRUE(g_bAllocationFailed);
    EXPECT_TRUE(report.outOfMemory);
    EXPECT_EQ(test::FirstDifference(sink.rows, want), "");
}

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
