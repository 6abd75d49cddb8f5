#include "search/ParallelSearch.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "search/FileQueue.h"
#include "search/FileSearcher.h"
#include "search/FolderWalk.h"
#include "search/FreeDescriptors.h"
#include "search/UpToNul.h"

namespace pelkin {

namespace {

// Rows are held in chunks of about this many bytes.
constexpr std::size_t CHUNK_SIZE = 64 * 1024;
// The walk hands files on in batches of this many (at once while a worker waits).
constexpr std::size_t FILE_BATCH = 64;
// A row's first-field length that says the row came by AddRow.
constexpr std::size_t NO_FIRST_FIELD = static_cast<std::size_t>(-1);

// A row in a chunk: its length, its first field's length, its bytes.
void AppendRow(std::string& chunk, std::string_view text, std::size_t firstField)
{
    const std::size_t header[2] = {text.size(), firstField};
    chunk.append(reinterpret_cast<const char*>(header), sizeof header);
    chunk.append(text);
}

// Hands every row of a chunk to the sink, in order, while `goOn` says so after each.
template <typename GoOn>
bool HandOn(std::string_view chunk, RowSink& sink, GoOn goOn)
{
    while (!chunk.empty()) {
        std::size_t header[2];
        std::memcpy(header, chunk.data(), sizeof header);
        const std::string_view text = chunk.substr(sizeof header, header[0]);
        chunk.remove_prefix(sizeof header + header[0]);
        if (header[1] == NO_FIRST_FIELD)
            sink.AddRow(text);
        else
            sink.AddFileRow(text, header[1]);
        if (!goOn())
            return false;
    }
    return true;
}

// A worker's sink: the rows of the files it searches, a run of consecutive ones,
// handed to the queue in chunks. A file without rows is told to the queue only with
// the next chunk, at the end of the run, or at once when it is due.
class RowWriter : public RowSink {
public:
    explicit RowWriter(CFileQueue& queue) : m_queue(queue) {}

    // The first file of a run.
    void BeginRun(std::size_t index) { m_nDoneFrom = index; }
    void Begin(std::size_t index)
    {
        m_nIndex = index;
        m_chunk.clear();
    }
    void AddRow(std::string_view rowText) override { Add(rowText, NO_FIRST_FIELD); }
    void AddFileRow(std::string_view rowText, std::size_t firstFieldLength) override { Add(rowText, firstFieldLength); }
    // Before each read: the file due hands on the rows it has, so they stream.
    void BeforeRead()
    {
        if (!m_chunk.empty() && m_queue.IsDue(m_nDoneFrom))
            Hand(false);
    }
    void End(bool lastOfRun)
    {
        if (m_chunk.empty() && !lastOfRun && !m_queue.IsDue(m_nDoneFrom))
            return;
        Hand(true);
        m_nDoneFrom = m_nIndex + 1;
    }
    // The file could not be opened for lack of descriptors.
    void Retry()
    {
        m_queue.Retry(m_nDoneFrom, m_nIndex);
        m_nDoneFrom = m_nIndex + 1;
    }

private:
    void Add(std::string_view rowText, std::size_t firstField)
    {
        AppendRow(m_chunk, rowText, firstField);
        if (m_chunk.size() >= CHUNK_SIZE)
            Hand(false);
    }
    void Hand(bool last)
    {
        m_queue.Publish(m_nDoneFrom, m_nIndex, m_chunk, last);
        m_nDoneFrom = m_nIndex;
    }

    CFileQueue& m_queue;
    std::size_t m_nDoneFrom = 0;  // the first file of the run not yet told complete
    std::size_t m_nIndex = 0;     // the file being searched
    std::string m_chunk;
};

// The walk's files, handed to the queue in batches.
class WalkFeeder : public CFolderWalk::Output {
public:
    explicit WalkFeeder(CFileQueue& queue) : m_queue(queue) {}
    void OnFile(std::string path, bool notRegular) override
    {
        m_batch.emplace_back(std::move(path), notRegular);
        if (m_batch.size() >= FILE_BATCH || m_queue.WorkerWaits())
            Flush();
    }
    void OnWait() override { Flush(); }
    void Flush() { m_queue.Add(m_batch); }

private:
    CFileQueue& m_queue;
    std::vector<std::pair<std::string, bool>> m_batch;
};

// One parallel run: the walking thread, the workers, and the caller's thread handing
// rows on.
class ParallelRun {
public:
    ParallelRun(const SearchRequest& request, const SearchSettings& settings, const ParallelSettings& parallel)
        : m_request(request),
          m_settings(settings),
          m_walk(std::string(UpToNul(request.folder)), std::string(UpToNul(request.pattern))),
          m_queue(parallel.heldRowLimit)
    {
        m_walk.SetOnQueued([this](std::size_t count) { m_queue.Signal(count); });
    }

    // Starts the threads: false when not even the walk and one worker could start.
    bool Start(int workers)
    {
        try {
            m_threads.emplace_back([this] { Guarded([this] { Walk(); }); });
            for (int i = 0; i < workers; ++i)
                m_threads.emplace_back([this] { Guarded([this] { Work(); }); });
        } catch (const std::system_error&) {
            if (m_threads.size() < 2) {
                StopAll();
                JoinAll();
                return false;
            }
        }
        return true;
    }

    // Hands the rows on until the end, then ends every thread; rethrows what any of them threw.
    void Finish(RowSink& sink)
    {
        Guarded([this, &sink] { HandRows(sink); });
        StopAll();
        JoinAll();
        if (m_error)
            std::rethrow_exception(m_error);
    }

    int Workers() const { return static_cast<int>(m_threads.size()) - 1; }
    std::size_t PeakHeldBytes() const { return m_queue.PeakHeldBytes(); }

private:
    template <typename Body>
    void Guarded(Body body)
    {
        try {
            body();
        } catch (...) {
            {
                const std::lock_guard lock(m_errorMutex);
                if (!m_error)
                    m_error = std::current_exception();
            }
            StopAll();
        }
    }

    bool StopAsked() const { return m_settings.stop != nullptr && m_settings.stop->load(std::memory_order_relaxed); }

    void StopAll()
    {
        m_bStop = true;
        m_walk.Stop();
        m_queue.Stop();
    }

    void JoinAll()
    {
        for (std::thread& thread : m_threads)
            thread.join();
        m_threads.clear();
    }

    void Walk()
    {
        WalkFeeder feeder(m_queue);
        m_walk.Walk(feeder);
        feeder.Flush();
        m_queue.EndOfFiles();
    }

    void Work()
    {
        CParentFolder anchor;
        CFileSearcher searcher(m_request, m_settings, &m_bStop);
        RowWriter writer(m_queue);
        std::vector<CFileQueue::Task> tasks;
        const std::function<void()> beforeRead = [this, &writer] {
            if (StopAsked())
                StopAll();
            writer.BeforeRead();
        };
        for (;;) {
            if (StopAsked())
                StopAll();
            const std::uint64_t seen = m_queue.Signals();
            if (m_walk.ListAhead(anchor))
                continue;
            const CFileQueue::Taken taken = m_queue.Take(tasks, seen);
            if (taken == CFileQueue::Taken::End)
                return;
            if (taken == CFileQueue::Taken::Signal)
                continue;
            writer.BeginRun(tasks.front().index);
            for (const CFileQueue::Task& task : tasks) {
                writer.Begin(task.index);
                if (searcher.Search(*task.path, task.notRegular, writer, true, beforeRead) ==
                    CFileSearcher::Outcome::OutOfDescriptors)
                    writer.Retry();
                else
                    writer.End(&task == &tasks.back());
            }
        }
    }

    void HandRows(RowSink& sink)
    {
        const auto goOn = [this] {
            if (!StopAsked())
                return true;
            StopAll();
            return false;
        };
        const std::function<void()> checkStop = [&goOn] { goOn(); };
        std::optional<CFileSearcher> own;  // for files a worker had no descriptor for
        std::string chunk;
        CFileQueue::Task retry;
        while (goOn()) {
            switch (m_queue.NextDue(chunk, retry)) {
            case CFileQueue::Due::End:
                return;
            case CFileQueue::Due::Rows: {
                const bool more = HandOn(chunk, sink, goOn);
                m_queue.Printed();
                if (!more)
                    return;
                break;
            }
            case CFileQueue::Due::Retry: {
                if (!own)
                    own.emplace(m_request, m_settings, &m_bStop);
                own->Search(*retry.path, retry.notRegular, sink, false, checkStop);
                std::string none;
                m_queue.Publish(retry.index, retry.index, none, true);
                break;
            }
            }
        }
    }

    const SearchRequest& m_request;
    const SearchSettings& m_settings;
    CFolderWalk m_walk;
    CFileQueue m_queue;
    std::atomic<bool> m_bStop{false};
    std::vector<std::thread> m_threads;
    std::mutex m_errorMutex;
    std::exception_ptr m_error;
};

// Workers the descriptors left allow, at most `threads`.
int WorkersFor(int threads)
{
    if (threads < 2)
        return threads;
    const long spare = (FreeDescriptorCount() - RESERVED_DESCRIPTORS) / DESCRIPTORS_PER_WORKER;
    return static_cast<int>(std::clamp<long>(spare, 0, threads));
}

}  // namespace

bool RunParallelSearch(const SearchRequest& request, RowSink& sink, const SearchSettings& settings,
                       const ParallelSettings& parallel)
{
    if (UpToNul(request.pattern).empty() || UpToNul(request.findText).empty() || UpToNul(request.folder).empty())
        return false;
    const int workers = WorkersFor(parallel.threads);
    if (workers >= 2) {
        ParallelRun run(request, settings, parallel);
        if (run.Start(workers)) {
            const int started = run.Workers();
            run.Finish(sink);
            if (parallel.report != nullptr)
                *parallel.report = ParallelReport{started, run.PeakHeldBytes()};
            return true;
        }
    }
    if (parallel.report != nullptr)
        *parallel.report = ParallelReport{};
    return RunSearch(request, sink, settings);
}

int RunnableCpuCount()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return std::max(1U, std::thread::hardware_concurrency());
}

}  // namespace pelkin
