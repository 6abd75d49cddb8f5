// The floor of a search on a cold cache: what the disk can deliver of the walk's
// files. One thread walks the tree as the search does and many readers (helping the
// walk by listing folders ahead, as the search's workers do) read the collected
// files completely as they come, each file by one reader, with the search's reads,
// and do nothing else. Prints the counts to stderr.
//
//   pelkin-cold-floor [-r READERS] PATTERN FOLDER     (READERS: default 256)
#include <linux/close_range.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "search/BlockScanner.h"
#include "search/FolderWalk.h"
#include "search/ParentFolder.h"
#include "search/TextFile.h"

namespace {

// The walk's files between the walk and the readers, handed on in batches and
// taken in runs of consecutive files (so that a reader opens them from one folder),
// as the search does.
class Files : public pelkin::FolderWalk::Output {
public:
    using File = std::pair<std::string, bool>;

    void OnFile(std::string_view path, bool notRegular) override
    {
        m_batch.emplace_back(path, notRegular);
        if (m_batch.size() >= 64)
            Flush();
    }
    void OnWait() override { Flush(); }
    void Flush()
    {
        const std::lock_guard lock(m_mutex);
        for (File& file : m_batch)
            m_files.push_back(std::move(file));
        // A reader for each run of files, not every reader.
        for (std::size_t woken = 0; woken < m_batch.size(); woken += 16)
            m_ready.notify_one();
        m_batch.clear();
    }
    // Folders to list ahead have come.
    void Wake()
    {
        const std::lock_guard lock(m_mutex);
        ++m_nWakes;
        m_ready.notify_all();
    }
    void End()
    {
        Flush();
        const std::lock_guard lock(m_mutex);
        m_bEnd = true;
        m_ready.notify_all();
    }
    std::uint64_t Wakes()
    {
        const std::lock_guard lock(m_mutex);
        return m_nWakes;
    }
    // The next files to read, in `run`; none when there was a wake since `seen`
    // (list ahead again) or at the end (`ended`).
    void Next(std::vector<File>& run, bool& ended, std::uint64_t seen)
    {
        run.clear();
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [&] { return m_nNext < m_files.size() || m_bEnd || m_nWakes != seen; });
        const std::size_t waiting = m_files.size() - m_nNext;
        ended = waiting == 0 && m_bEnd;
        const std::size_t count = waiting == 0 ? 0 : std::clamp<std::size_t>(waiting / 32, 1, 16);
        for (std::size_t i = 0; i < count; ++i)
            run.push_back(m_files[m_nNext++]);
    }
    std::size_t Count()
    {
        const std::lock_guard lock(m_mutex);
        return m_files.size();
    }

private:
    std::vector<File> m_batch;  // the walk's, not yet handed on
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::vector<File> m_files;
    std::size_t m_nNext = 0;
    std::uint64_t m_nWakes = 0;
    bool m_bEnd = false;
};

std::uint64_t ReadAll(pelkin::TextFile& file, char* buffer)
{
    std::uint64_t bytes = 0;
    while (const std::size_t got = file.Read(buffer, pelkin::BlockScanner::READ_SIZE))
        bytes += got;
    return bytes;
}

void Read(pelkin::FolderWalk& walk, Files& files, std::atomic<std::uint64_t>& total)
{
    // A table of descriptors of its own, as the search's threads have: threads that
    // share one contend for its lock on every open and close.
    close_range(STDERR_FILENO + 1, ~0U, CLOSE_RANGE_UNSHARE);
    const std::unique_ptr<char[]> buffer(new char[pelkin::BlockScanner::READ_SIZE]);
    pelkin::ParentFolder heldFolder;
    pelkin::ParentFolder folder;
    pelkin::TextFile file;
    std::vector<Files::File> run;
    std::uint64_t bytes = 0;
    for (;;) {
        const std::uint64_t seen = files.Wakes();
        if (walk.ListAhead(heldFolder))
            continue;
        bool ended = false;
        files.Next(run, ended, seen);
        if (ended)
            break;
        for (const auto& [path, notRegular] : run) {
            if (!notRegular && file.Open(path.c_str(), folder)) {
                bytes += ReadAll(file, buffer.get());
                file.Close();
            }
        }
    }
    total += bytes;
}

}  // namespace

int main(int argc, char** argv)
{
    int readers = 256;
    int option = 0;
    while ((option = getopt(argc, argv, "r:")) != -1) {
        if (option != 'r' || (readers = std::atoi(optarg)) < 1) {
            std::fprintf(stderr, "usage: pelkin-cold-floor [-r READERS] PATTERN FOLDER\n");
            return 2;
        }
    }
    if (argc - optind != 2) {
        std::fprintf(stderr, "usage: pelkin-cold-floor [-r READERS] PATTERN FOLDER\n");
        return 2;
    }
    pelkin::FolderWalk walk(argv[optind + 1], argv[optind]);
    Files files;
    walk.SetOnQueued([&files](std::size_t) { files.Wake(); });
    std::atomic<std::uint64_t> bytes{0};
    std::vector<std::thread> threads;
    threads.emplace_back([&] {
        walk.Walk(files);
        files.End();
    });
    for (int i = 0; i < readers; ++i)
        threads.emplace_back([&] { Read(walk, files, bytes); });
    for (std::thread& thread : threads)
        thread.join();
    std::fprintf(stderr, "%zu files, %llu bytes read by %d readers\n", files.Count(),
                 static_cast<unsigned long long>(bytes.load()), readers);
    return 0;
}
