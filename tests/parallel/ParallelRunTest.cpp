// How the parallel search goes about its work: the file due streams its rows, rows of
// later files wait within the limit while an earlier file stalls, a stop ends every
// thread at once, exceptions come out of the call, and scarce descriptors never turn
// into rows one thread would not give.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "search/FileCollector.h"
#include "search/ParallelSearch.h"
#include "search/SearchRun.h"
#include "tests/hostile/IsolatedRun.h"
#include "tests/support/RecordingSink.h"
#include "tests/support/TempDir.h"

namespace pelkin {
namespace {

using hostile::ChildEnd;
using hostile::IsolatedOutcome;
using test::RecordingSink;
using test::TempDir;

constexpr auto kPatience = std::chrono::seconds(60);  // for what must happen: only a fault runs into it

// Lines that match, then more than one read block of lines that do not.
std::string RowsThenBlocks(int rows)
{
    std::string content;
    for (int i = 0; i < rows; ++i)
        content += "needle " + std::to_string(i) + "\n";
    while (content.size() < 3 * (256 << 10))
        content += "filler line without the word\n";
    return content + "needle at the end\n";
}

// `count` files of `rowsEach` matching lines in one folder; returns the paths in walk order.
std::vector<std::string> FlatTree(const TempDir& dir, int count, int rowsEach)
{
    std::string lines;
    for (int i = 0; i < rowsEach; ++i)
        lines += "needle line " + std::to_string(i) + "\n";
    for (int i = 0; i < count; ++i) {
        std::string name = "f";  // built in steps: gcc 12 warns wrongly on "f" + std::string
        name += std::to_string(i);
        dir.WriteFile(name + ".txt", lines);
    }
    CFileCollector collector;
    collector.Collect(dir.Path(), "*");
    return collector.m_arrFiles;
}

SearchRequest NeedleIn(const TempDir& dir)
{
    return SearchRequest{"needle", dir.Path(), "*", true, false};
}

// A recording sink another thread can wait on.
class WatchedSink : public RecordingSink {
public:
    void AddFileRow(std::string_view rowText, std::size_t firstFieldLength) override
    {
        const std::lock_guard lock(m_mutex);
        RecordingSink::AddFileRow(rowText, firstFieldLength);
        m_changed.notify_all();
    }
    // Waits until a row of `path` has come; false when none came in time.
    bool WaitForARowOf(const std::string& path)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, kPatience, [&] {
            return std::any_of(rows.begin(), rows.end(), [&](const std::string& row) { return row.starts_with(path + '\x01'); });
        });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

TEST(ParallelRun, FileDueHandsOnItsRowsBeforeItIsReadToTheEnd)
{
    TempDir dir;
    const std::string first = FlatTree(dir, 20, 1).front();
    dir.WriteFile(first.substr(dir.Path().size() + 1), RowsThenBlocks(100));
    RecordingSink oneThread;
    RunSearch(NeedleIn(dir), oneThread);

    WatchedSink sink;
    std::atomic<bool> streamed{false};
    SearchSettings settings;
    settings.readHook = [&](std::string_view path, std::uint64_t offset) {
        if (path == first && offset > 0 && !streamed)
            streamed = sink.WaitForARowOf(first);  // of the first block, before the second is read
    };
    RunParallelSearch(NeedleIn(dir), sink, settings, ParallelSettings{.threads = 4});

    EXPECT_TRUE(streamed) << "no row was handed on while the file due was still being read";
    EXPECT_EQ(sink.rows, oneThread.rows);
}

// A sink that holds rows back hears, whenever nothing is due, that it may pass them
// on: here the second file is held up until the sink has heard so after the first
// file's rows. Without that a front end's buffered rows would wait for the whole run.
TEST(ParallelRun, TheSinkHearsWhenNoRowIsDueSoThatRowsHeldBackCanGoOut)
{
    TempDir dir;
    const std::vector<std::string> files = FlatTree(dir, 2, 3);
    RecordingSink oneThread;
    RunSearch(NeedleIn(dir), oneThread);

    struct IdleSink : RecordingSink {
        std::mutex mutex;
        std::condition_variable changed;
        std::size_t rowsAtIdle = 0;  // rows the sink had when it last heard Idle
        void AddFileRow(std::string_view rowText, std::size_t firstFieldLength) override
        {
            const std::lock_guard lock(mutex);
            RecordingSink::AddFileRow(rowText, firstFieldLength);
        }
        void Idle() override
        {
            const std::lock_guard lock(mutex);
            rowsAtIdle = rows.size();
            changed.notify_all();
        }
    } sink;
    std::atomic<bool> heard{false};
    SearchSettings settings;
    settings.readHook = [&](std::string_view path, std::uint64_t offset) {
        if (path != files[1] || offset > 0)
            return;
        std::unique_lock lock(sink.mutex);
        heard = sink.changed.wait_for(lock, kPatience, [&] { return sink.rowsAtIdle == 3; });
    };
    RunParallelSearch(NeedleIn(dir), sink, settings, ParallelSettings{.threads = 3});

    EXPECT_TRUE(heard) << "the sink never heard that nothing was due after the first file's rows";
    EXPECT_EQ(sink.rows, oneThread.rows);
}

// Counts rows and folds them into a digest, keeping none (so memory shows only the run's).
class DigestSink : public RowSink {
public:
    void AddRow(std::string_view rowText) override { AddFileRow(rowText, rowText.size()); }
    void AddFileRow(std::string_view rowText, std::size_t firstFieldLength) override
    {
        for (const char c : rowText)
            m_nDigest = (m_nDigest ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
        m_nDigest = (m_nDigest ^ firstFieldLength) * 1099511628211ULL;
        ++m_nRows;
    }
    std::string Figures() const { return std::to_string(m_nRows) + " " + std::to_string(m_nDigest); }

private:
    std::uint64_t m_nDigest = 14695981039346656037ULL;
    long m_nRows = 0;
};

// What stops the output while later files are searched.
enum class Stall { FirstFileRead, Sink };

struct HoldCase {
    const char* name;
    Stall stall;
    std::size_t limit;
    int firstFileRows;  // each of the 60 files after it has 30000
};

void PrintTo(const HoldCase& holdCase, std::ostream* out)
{
    *out << holdCase.name;
}

class HeldRowsLimit : public ::testing::TestWithParam<HoldCase> {};

TEST_P(HeldRowsLimit, RowsWaitWithinTheLimitWhileTheOutputStalls)
{
    // 60 files of about 2 MB of rows each follow a first file. The first file's
    // second read, or the sink's first row, stalls until the other files have all
    // started or some seconds have passed: held back whole, their rows would take
    // 120 MB. The limit holds for what the rows held cost, those of the file due
    // included, and memory grows by no more than that.
    const HoldCase& holdCase = GetParam();
    TempDir dir;
    const std::vector<std::string> files = FlatTree(dir, 61, 30000);
    const std::string first = files.front();
    std::string firstRows;
    for (int i = 0; i < holdCase.firstFileRows; ++i)
        firstRows += "needle line " + std::to_string(i) + "\n";
    dir.WriteFile(first.substr(dir.Path().size() + 1), firstRows);
    const SearchRequest request = NeedleIn(dir);

    const IsolatedOutcome outcome = hostile::RunIsolated({.timeLimitSeconds = 120}, [&] {
        DigestSink oneThread;
        RunSearch(request, oneThread);
        std::mutex mutex;
        std::condition_variable started;
        int others = 0;
        int startedWhileStalled = -1;
        const auto stall = [&](std::unique_lock<std::mutex>& lock) {
            if (startedWhileStalled >= 0)
                return;
            started.wait_for(lock, std::chrono::seconds(3), [&] { return others == 60; });
            startedWhileStalled = others;
        };
        SearchSettings settings;
        settings.readHook = [&](std::string_view path, std::uint64_t offset) {
            std::unique_lock lock(mutex);
            if (path != first) {
                others += offset == 0;
                started.notify_all();
            } else if (offset > 0 && holdCase.stall == Stall::FirstFileRead) {
                stall(lock);
            }
        };
        struct StallingSink : DigestSink {
            std::function<void()> onRow;
            void AddFileRow(std::string_view rowText, std::size_t firstFieldLength) override
            {
                DigestSink::AddFileRow(rowText, firstFieldLength);
                onRow();
            }
        } sink;
        sink.onRow = [&] {
            if (holdCase.stall != Stall::Sink)
                return;
            std::unique_lock lock(mutex);
            stall(lock);
        };
        ParallelReport report;
        hostile::ResetPeakResident();
        const long before = hostile::StatusKilobytes("VmHWM");
        RunParallelSearch(request, sink, settings,
                          ParallelSettings{.threads = 4, .heldRowLimit = holdCase.limit, .report = &report});
        const long grown = hostile::StatusKilobytes("VmHWM") - before;
        std::ostringstream figures;
        figures << (sink.Figures() == oneThread.Figures() ? "same" : "different") << ' ' << report.peakHeldBytes << ' '
                << startedWhileStalled << ' ' << grown;
        return figures.str();
    });

    ASSERT_EQ(outcome.end, ChildEnd::Returned) << outcome.description;
    char same[16] = {};
    std::size_t peak = 0;
    int startedWhileStalled = 0;
    long grownKb = 0;
    ASSERT_EQ(std::sscanf(outcome.output.c_str(), "%15s %zu %d %ld", same, &peak, &startedWhileStalled, &grownKb), 4);
    EXPECT_STREQ(same, "same");
    EXPECT_LE(peak, holdCase.limit);
    EXPECT_LT(startedWhileStalled, 60) << "files went on being searched beyond the limit";
    if (!hostile::SanitizedBuild()) {
        // Beyond the rows: the buffers of four workers.
        EXPECT_LT(grownKb, static_cast<long>(holdCase.limit >> 10) + (12 << 10)) << "memory grew beyond the limit";
    }
    std::printf("[ figures  ] %s: %d of 60 later files started, rows held at most %zu bytes, peak resident +%ld kB\n",
                holdCase.name, startedWhileStalled, peak, grownKb);
}

INSTANTIATE_TEST_SUITE_P(Stalls, HeldRowsLimit,
                         ::testing::Values(HoldCase{"FirstFileRead1MiB", Stall::FirstFileRead, 1 << 20, 30000},
                                           HoldCase{"FirstFileRead32MiB", Stall::FirstFileRead, 32 << 20, 30000},
                                           HoldCase{"Sink32MiB", Stall::Sink, 32 << 20, 600000}),
                         [](const ::testing::TestParamInfo<HoldCase>& info) { return std::string(info.param.name); });

struct StopCase {
    const char* name;
    int threads;
    bool leftToCaller;  // every file one the sink writes to, so that the caller's thread deals with it
};

void PrintTo(const StopCase& stopCase, std::ostream* out)
{
    *out << stopCase.name;
}

class ParallelStop : public ::testing::TestWithParam<StopCase> {};

TEST_P(ParallelStop, EndsEveryThreadAtOnceAndHandsOnNoFurtherRow)
{
    const StopCase& stopCase = GetParam();
    TempDir dir;
    const std::vector<std::string> files = FlatTree(dir, 300, 3);
    std::atomic<bool> stop{false};
    std::atomic<int> startedAfterStop{0};
    SearchSettings settings;
    settings.stop = &stop;
    settings.readHook = [&](std::string_view, std::uint64_t offset) {
        if (offset == 0 && stop)
            ++startedAfterStop;
    };
    struct StoppingSink : RecordingSink {
        std::atomic<bool>* stop = nullptr;
        void AddFileRow(std::string_view rowText, std::size_t firstFieldLength) override
        {
            RecordingSink::AddFileRow(rowText, firstFieldLength);
            *stop = true;  // as a front end does when its output fails
        }
        void SkipSinkFile(std::string_view path) override
        {
            AddFileRow(path, path.size());  // as a front end that reports it
        }
    } sink;
    sink.stop = &stop;
    ParallelReport report;
    ParallelSettings parallel{.threads = stopCase.threads, .report = &report};
    for (const std::string& file : files) {
        struct stat st {};
        if (stopCase.leftToCaller && stat(file.c_str(), &st) == 0)
            settings.sinkFiles.emplace_back(st.st_dev, st.st_ino);
    }
    if (stopCase.threads == 1)
        RunSearch(NeedleIn(dir), sink, settings);
    else
        RunParallelSearch(NeedleIn(dir), sink, settings, parallel);

    // On one thread the rows of the block being scanned still come; on many, none.
    EXPECT_EQ(sink.rows.size(), stopCase.threads == 1 ? 3u : 1u);
    // A worker may be just about to read when the stop comes; none starts after that.
    EXPECT_LE(startedAfterStop.load(), report.workers);
}

INSTANTIATE_TEST_SUITE_P(Threads, ParallelStop,
                         ::testing::Values(StopCase{"OneThread", 1, false}, StopCase{"TwoThreads", 2, false},
                                           StopCase{"EightThreads", 8, false},
                                           StopCase{"EightThreadsFilesLeftToTheCaller", 8, true}),
                         [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

TEST(ParallelRun, ExceptionsFromTheSinkOrAReadHookComeOutOfTheCall)
{
    TempDir dir;
    FlatTree(dir, 50, 2);
    struct ThrowingSink : RecordingSink {
        void AddFileRow(std::string_view rowText, std::size_t firstFieldLength) override
        {
            RecordingSink::AddFileRow(rowText, firstFieldLength);
            if (rows.size() == 5)
                throw std::runtime_error("sink full");
        }
    } throwing;
    EXPECT_THROW(RunParallelSearch(NeedleIn(dir), throwing, {}, ParallelSettings{.threads = 4}), std::runtime_error);
    EXPECT_EQ(throwing.rows.size(), 5u);

    SearchSettings settings;
    settings.readHook = [&](std::string_view path, std::uint64_t) {
        if (path.ends_with("f7.txt"))
            throw std::runtime_error("hook");
    };
    RecordingSink sink;
    EXPECT_THROW(RunParallelSearch(NeedleIn(dir), sink, settings, ParallelSettings{.threads = 4}), std::runtime_error);
}

TEST(ParallelRun, ADescriptorTheCallerClosesDuringARunIsClosed)
{
    // The run's threads keep no copy of the caller's descriptors: a pipe whose
    // writing end the caller closes while the search runs has no writer left, so its
    // reader sees the end at once (a copy would keep it open until the run ends).
    TempDir dir;
    FlatTree(dir, 50, 2);
    struct ClosingSink : RecordingSink {
        int pipeEnds[2] = {-1, -1};
        int sawEnd = -1;  // on the first row: whether the reader saw the end
        void AddFileRow(std::string_view rowText, std::size_t firstFieldLength) override
        {
            RecordingSink::AddFileRow(rowText, firstFieldLength);
            if (sawEnd >= 0)
                return;
            close(pipeEnds[1]);
            pollfd reader{pipeEnds[0], POLLIN, 0};
            sawEnd = poll(&reader, 1, 0) == 1 && (reader.revents & POLLHUP) != 0;
        }
    } sink;
    ASSERT_EQ(pipe2(sink.pipeEnds, O_CLOEXEC), 0);
    ParallelReport report;
    RunParallelSearch(NeedleIn(dir), sink, {}, ParallelSettings{.threads = 4, .report = &report});
    close(sink.pipeEnds[0]);
    ASSERT_GE(report.workers, 2);
    EXPECT_EQ(sink.sawEnd, 1) << "a thread of the run kept the pipe's writing end open";
}

// A child of the test keeps 4 descriptors open (0 to 3); a limit of this many leaves
// room for exactly `workers` workers.
int LimitFor(int workers)
{
    return 4 + RESERVED_DESCRIPTORS + workers * DESCRIPTORS_PER_WORKER;
}

// Descriptors open in this process, found by asking about each number below `limit`.
int OpenDescriptors(int limit)
{
    int open = 0;
    for (int fd = 0; fd < limit; ++fd)
        open += fcntl(fd, F_GETFD) != -1;
    return open;
}

TEST(ParallelRun, WorkersFitTheDescriptorLimitHoweverManyAreAsked)
{
    TempDir dir;
    dir.WriteFile("a/b/c.txt", "needle\n");
    FlatTree(dir, 40, 1);
    const SearchRequest request = NeedleIn(dir);
    for (const int limit : {32, LimitFor(2), LimitFor(2) - 1, 16, 8}) {
        const IsolatedOutcome outcome = hostile::RunIsolated({.timeLimitSeconds = 60, .maxOpenFiles = limit}, [&] {
            RecordingSink oneThread;
            RunSearch(request, oneThread);
            RecordingSink sink;
            ParallelReport report;
            const int spare = (limit - OpenDescriptors(limit) - RESERVED_DESCRIPTORS) / DESCRIPTORS_PER_WORKER;
            RunParallelSearch(request, sink, {}, ParallelSettings{.threads = 64, .report = &report});
            const int expected = spare >= 2 ? spare : 0;  // fewer than two: the one-thread search
            return std::to_string(report.workers - expected) + (sink.rows == oneThread.rows ? " same" : " different");
        });
        ASSERT_EQ(outcome.end, ChildEnd::Returned) << outcome.description;
        EXPECT_EQ(outcome.output, "0 same") << "limit " << limit << ": workers beyond those the limit leaves room for";
    }
}

TEST(ParallelRun, AFileAWorkerHadNoDescriptorForIsSearchedInItsTurnByTheCallersThread)
{
    // Two workers. While the first file is read, the limit of open files is lowered
    // below every descriptor in use, once the other worker has opened a file, and for
    // a while, so that the other worker cannot open its next files (whether the
    // workers share the process's table of descriptors or have their own). Those
    // files are searched again in their turn, by the caller's thread; the rows are
    // one thread's.
    TempDir dir;
    const std::string first = FlatTree(dir, 60, 2).front();
    dir.WriteFile(first.substr(dir.Path().size() + 1), RowsThenBlocks(2));
    const SearchRequest request = NeedleIn(dir);
    const IsolatedOutcome outcome = hostile::RunIsolated({.timeLimitSeconds = 60, .maxOpenFiles = LimitFor(2)}, [&] {
        RecordingSink oneThread;
        RunSearch(request, oneThread);
        // Once before: what a sanitizer checks once per type (and needs descriptors
        // for) is then checked before no descriptor can be opened.
        RecordingSink warmUp;
        RunParallelSearch(request, warmUp, {}, ParallelSettings{.threads = 2});
        const pid_t caller = static_cast<pid_t>(syscall(SYS_gettid));
        rlimit usual{};
        getrlimit(RLIMIT_NOFILE, &usual);
        std::string results;
        for (int attempt = 0; attempt < 5; ++attempt) {
            std::mutex mutex;
            std::condition_variable changed;
            bool lowered = false;      // no descriptor can be opened
            bool otherOpened = false;  // the other worker has opened a file and goes on
            bool restored = false;
            std::atomic<int> byCaller{0};
            SearchSettings settings;
            settings.readHook = [&](std::string_view path, std::uint64_t offset) {
                if (static_cast<pid_t>(syscall(SYS_gettid)) == caller)
                    ++byCaller;
                std::unique_lock lock(mutex);
                if (path != first) {
                    if (offset == 0 && !otherOpened) {
                        changed.wait_for(lock, kPatience, [&] { return lowered; });
                        otherOpened = true;
                        changed.notify_all();
                    }
                    return;
                }
                if (offset == 0) {
                    const rlimit none{3, usual.rlim_max};  // below 0, 1 and 2: every new descriptor fails
                    setrlimit(RLIMIT_NOFILE, &none);
                    lowered = true;
                    changed.notify_all();
                } else if (lowered && !restored) {
                    changed.wait_for(lock, std::chrono::seconds(1), [&] { return otherOpened; });
                    lock.unlock();
                    usleep(200000);  // while the other worker fails to open its next files
                    setrlimit(RLIMIT_NOFILE, &usual);
                    restored = true;
                }
            };
            RecordingSink sink;
            ParallelReport report;
            RunParallelSearch(request, sink, settings, ParallelSettings{.threads = 2, .report = &report});
            setrlimit(RLIMIT_NOFILE, &usual);
            results += sink.rows == oneThread.rows ? "same " : "different ";
            if (byCaller > 0)
                return results + "retried " + std::to_string(report.workers);
        }
        return results + "never retried";
    });
    ASSERT_EQ(outcome.end, ChildEnd::Returned) << outcome.description;
    EXPECT_EQ(outcome.output.find("different"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("retried 2"), std::string::npos) << outcome.output;
}

}  // namespace
}  // namespace pelkin
