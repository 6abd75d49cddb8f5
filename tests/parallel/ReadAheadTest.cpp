// Reading ahead while reading waits on the disk: a read of bytes not in memory tells
// so, the readers ahead take the files just ahead of the workers and never others, and
// a search whose files are not in memory gives exactly the one-thread rows.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "search/FileCollector.h"
#include "search/FileQueue.h"
#include "search/ParallelSearch.h"
#include "search/ReadAhead.h"
#include "search/SearchRun.h"
#include "search/TextFile.h"
#include "tests/support/RecordingSink.h"
#include "tests/support/TempDir.h"

namespace pelkin {
namespace {

using test::RecordingSink;
using test::TempDir;

// Drops the file's bytes from memory; false when they stay there (a file system
// in memory keeps them), so that nothing can wait on the disk for them. Asked by
// mincore, which reads nothing in (a read that does not wait would start the read).
bool DropFromMemory(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    fdatasync(fd);
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    const long page = sysconf(_SC_PAGESIZE);
    void* start = mmap(nullptr, static_cast<std::size_t>(page), PROT_READ, MAP_SHARED, fd, 0);
    close(fd);
    if (start == MAP_FAILED)
        return false;
    unsigned char inMemory = 1;
    const bool asked = mincore(start, static_cast<std::size_t>(page), &inMemory) == 0;
    munmap(start, static_cast<std::size_t>(page));
    return asked && (inMemory & 1) == 0;
}

std::string Lines(int count, const std::string& word)
{
    std::string lines;
    for (int i = 0; i < count; ++i)
        lines += word + " line " + std::to_string(i) + "\n";
    return lines;
}

TEST(ReadAhead, AReadOfBytesNotInMemoryCallsTheHookAndReadsThemAll)
{
    TempDir dir;
    const std::string content = Lines(20000, "needle");
    const std::string path = dir.WriteFile("cold.txt", content);
    if (!DropFromMemory(path))
        GTEST_SKIP() << "the file system keeps the file in memory";
    TextFile file;
    int waits = 0;
    file.SetDiskWaitHook([&waits] { ++waits; });
    ASSERT_TRUE(file.Open(path.c_str()));
    std::string read;
    char buffer[4096];
    while (const std::size_t got = file.Read(buffer, sizeof buffer))
        read.append(buffer, got);
    EXPECT_GE(waits, 1);
    EXPECT_EQ(read, content);

    // In memory now: reading again waits for nothing.
    waits = 0;
    ASSERT_TRUE(file.Open(path.c_str()));
    while (file.Read(buffer, sizeof buffer) > 0) {
    }
    EXPECT_EQ(waits, 0);
}

TEST(ReadAhead, AFileThatAnswersEagainItselfEnds)
{
    // /proc/kmsg (root only) is a regular file that, opened non-blocking, answers
    // EAGAIN once it holds no message: the reading ends there, with a disk-wait hook
    // or without, and is never asked again and again.
    for (const bool hook : {false, true}) {
        TextFile file;
        if (hook)
            file.SetDiskWaitHook([] {});
        if (!file.Open("/proc/kmsg"))
            GTEST_SKIP() << "/proc/kmsg cannot be opened here";
        char buffer[4096];
        int reads = 0;
        while (file.Read(buffer, sizeof buffer) > 0 && reads < 100000)
            ++reads;
        EXPECT_LT(reads, 100000) << (hook ? "with" : "without") << " a hook";
    }
}

TEST(ReadAhead, ASearchOfFilesNotInMemoryReadsAheadAndGivesTheOneThreadRows)
{
    TempDir dir;
    std::vector<std::string> paths;
    for (int i = 0; i < 150; ++i) {
        std::string name = "d";  // built in steps: gcc 12 warns wrongly on "d" + std::string
        name += std::to_string(i % 7);
        name += "/f";
        name += std::to_string(i);
        paths.push_back(dir.WriteFile(name + ".txt", Lines(50 + i, i % 3 == 0 ? "needle" : "hay")));
    }
    dir.WriteFile("d0/empty.txt", "");
    const SearchRequest request{"needle", dir.Path(), "*", true, false};
    RecordingSink oneThread;
    RunSearch(request, oneThread);
    for (const std::string& path : paths) {
        if (!DropFromMemory(path))
            GTEST_SKIP() << "the file system keeps the files in memory";
    }
    RecordingSink sink;
    ParallelReport report;
    RunParallelSearch(request, sink, {}, ParallelSettings{.threads = 4, .readersAhead = 8, .report = &report});
    EXPECT_EQ(sink.rows, oneThread.rows);
    EXPECT_EQ(report.workers, 4);
    EXPECT_GT(report.readersAhead, 0) << "no reader ahead started though reading waited on the disk";
    EXPECT_LE(report.readersAhead, 8);
}

// The walk's side of a queue: `count` files named by their place.
void AddFiles(FileQueue& queue, std::size_t from, std::size_t count)
{
    FileQueue::Batch files;
    for (std::size_t i = from; i < from + count; ++i)
        files.Add(std::to_string(i), false);
    queue.Add(files);
}

TEST(ReadAhead, ReadersAheadTakeEachFileOnceWithinReachOfTheWorkers)
{
    FileQueue queue(1 << 20);
    AddFiles(queue, 0, 100);
    std::string path;
    bool notRegular = true;
    // Within reach: the first three files, each once.
    for (const char* expected : {"0", "1", "2"}) {
        ASSERT_TRUE(queue.TakeAhead(3, path, notRegular));
        EXPECT_EQ(path, expected);
        EXPECT_FALSE(notRegular);
    }
    // A worker takes a run; the readers go on from beyond it, again within reach.
    std::vector<FileQueue::Task> tasks;
    ASSERT_EQ(queue.Take(tasks, queue.Signals()), FileQueue::Taken::File);
    const std::size_t taken = tasks.size();
    ASSERT_TRUE(queue.TakeAhead(3, path, notRegular));
    EXPECT_EQ(path, std::to_string(std::max<std::size_t>(3, taken)));

    // A reader beyond reach waits, and goes on with the next file once a worker has
    // taken more (whether it began to wait before or after).
    std::string waited;
    std::thread reader([&] { queue.TakeAhead(1, waited, notRegular); });
    ASSERT_EQ(queue.Take(tasks, queue.Signals()), FileQueue::Taken::File);
    reader.join();
    EXPECT_EQ(waited, std::to_string(tasks.back().index + 1));

    // Once every file is taken and no more will come, there is nothing ahead.
    while (queue.Take(tasks, queue.Signals()) == FileQueue::Taken::File && tasks.back().index < 99) {
    }
    queue.EndOfFiles();
    EXPECT_FALSE(queue.TakeAhead(1000, path, notRegular));
}

TEST(ReadAhead, StopEndsReadersWaitingForFilesOrForTheDisk)
{
    for (const bool wait : {false, true}) {
        FileQueue queue(1 << 20);
        AddFiles(queue, 0, 4);  // no such files: the readers only try them
        ReadAhead readAhead(queue, 16);
        if (wait)
            readAhead.OnDiskWait();  // the readers start and then wait for more files
        queue.Stop();
        readAhead.Stop();
        EXPECT_EQ(readAhead.Started(), wait ? 16 : 0);
    }
}

}  // namespace
}  // namespace pelkin
