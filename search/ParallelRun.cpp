#include "search/ParallelRun.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

#include "search/FileSearcher.h"
#include "search/FreeDescriptors.h"
#include "search/HeldRows.h"
#include "search/ParentFolder.h"
#include "search/UnlistedEntry.h"

namespace pelkin {

namespace {

// The walk hands files on in batches of FILE_BATCH, and of WAITED_BATCH while a worker
// waits: handed on one by one, each file would wake a worker, and with more workers
// than CPUs they would then contend for the queue more than they search.
constexpr std::size_t FILE_BATCH = 64;
constexpr std::size_t WAITED_BATCH = 8;

// The walk's files, handed to the queue in batches.
class WalkFeeder : public FolderWalk::Output {
public:
    // `tellUnlisted`: folders that cannot be listed join the files (see UnlistedEntry).
    WalkFeeder(FileQueue& queue, bool tellUnlisted) : m_queue(queue), m_bTellUnlisted(tellUnlisted) {}
    void OnFile(std::string_view path, bool notRegular) override
    {
        m_batch.Add(path, notRegular);
        if (m_batch.Size() >= FILE_BATCH || (m_batch.Size() >= WAITED_BATCH && m_queue.WorkerWaits()))
            Flush();
    }
    void OnWait() override { Flush(); }
    void OnUnlisted(std::string_view path, int error) override
    {
        if (m_bTellUnlisted)
            OnFile(UnlistedEntry(path, error), true);
    }
    void Flush() { m_queue.Add(m_batch); }

private:
    FileQueue& m_queue;
    bool m_bTellUnlisted;
    FileQueue::Batch m_batch;
};

// The sink while the caller's thread searches a file itself: once `goOn` says after a
// row that the run is to stop, further rows are dropped, as they are from chunks.
class UntilStopped : public RowSink {
public:
    UntilStopped(RowSink& sink, const std::function<bool()>& goOn) : m_sink(sink), m_goOn(goOn) {}
    void AddRow(std::string_view rowText) override
    {
        if (m_bOn) {
            m_sink.AddRow(rowText);
            m_bOn = m_goOn();
        }
    }
    void AddFileRow(std::string_view rowText, std::size_t firstFieldLength) override
    {
        if (m_bOn) {
            m_sink.AddFileRow(rowText, firstFieldLength);
            m_bOn = m_goOn();
        }
    }
    void AddOpenFailedRow(std::string_view rowText, std::string_view path, int error) override
    {
        if (m_bOn) {
            m_sink.AddOpenFailedRow(rowText, path, error);
            m_bOn = m_goOn();
        }
    }
    void SkipSinkFile(std::string_view path) override
    {
        if (m_bOn) {
            m_sink.SkipSinkFile(path);
            m_bOn = m_goOn();
        }
    }
    void AddContextRow(std::string_view rowText, std::size_t firstFieldLength) override
    {
        if (m_bOn) {
            m_sink.AddContextRow(rowText, firstFieldLength);
            m_bOn = m_goOn();
        }
    }
    void AddContextBreak() override
    {
        if (m_bOn) {
            m_sink.AddContextBreak();
            m_bOn = m_goOn();
        }
    }
    void AddUnmatchedFile(std::string_view path) override
    {
        if (m_bOn) {
            m_sink.AddUnmatchedFile(path);
            m_bOn = m_goOn();
        }
    }
    void AddUnlistedFolder(std::string_view path, int error) override
    {
        if (m_bOn) {
            m_sink.AddUnlistedFolder(path, error);
            m_bOn = m_goOn();
        }
    }

private:
    RowSink& m_sink;
    const std::function<bool()>& m_goOn;
    bool m_bOn = true;
};

}  // namespace

ParallelRun::ParallelRun(const SearchRequest& request, const SearchSettings& settings, const ParallelSettings& parallel)
    : m_request(request),
      m_settings(settings),
      m_walk(request.folder, request.pattern),
      m_queue(parallel.heldRowLimit),
      m_pLayout(parallel.layout)
{
    m_walk.SetOnQueued([this](std::size_t count) { m_queue.Signal(count); });
}

ParallelRun::~ParallelRun()
{
    StopAll();
    JoinAll();
}

bool ParallelRun::Start(int workers, int readersAhead, int mostWorkers)
{
    m_readAhead.emplace(m_queue, readersAhead);
    m_inFlight.emplace(workers, mostWorkers);
    try {
        m_threads.reserve(static_cast<std::size_t>(workers) + 1);  // so that no started thread is dropped
        m_threads.push_back(std::make_unique<SearchThread>([this] { Guarded([this] { Walk(); }); }));
        for (int i = 0; i < workers; ++i)
            m_threads.push_back(std::make_unique<SearchThread>([this, i] { Guarded([this, i] { Work(i); }); }));
    } catch (const std::system_error&) {
        if (m_threads.size() < 2) {
            StopAll();
            JoinAll();
            return false;
        }
    }
    m_nWorkers = static_cast<int>(m_threads.size()) - 1;
    if (m_inFlight->MayGrow()) {
        try {
            m_control = std::make_unique<SearchThread>([this] {
                Guarded([this] {
                    m_inFlight->Control([this](int count) { return StartWorkers(count); },
                                        [this](int level) { return SampleWorkers(level); });
                });
            });
        } catch (const std::system_error&) {
            // Without its control thread the run keeps the workers it has.
        }
    }
    return true;
}

// On the control thread: has workers 0 to count - 1 started; how many are.
int ParallelRun::StartWorkers(int count)
{
    int started = m_nWorkers + static_cast<int>(m_grown.size());
    m_grown.reserve(static_cast<std::size_t>(std::max(0, count - m_nWorkers)));  // so that no started thread is dropped
    try {
        for (; started < count; ++started)
            m_grown.push_back(std::make_unique<SearchThread>([this, started] { Guarded([this, started] { Work(started); }); }));
    } catch (const std::system_error&) {
        // As many as the system lets start.
    }
    return started;
}

// On the control thread: what the first `level` workers do now.
InFlight::Sample ParallelRun::SampleWorkers(int level) const
{
    const int running = std::min(level, m_nWorkers + static_cast<int>(m_grown.size()));
    const int held = m_queue.HeldWaiting();
    return {.busy = std::max(0, running - m_queue.IdleWorkers() - held), .heldWaiting = held};
}

void ParallelRun::Finish(RowSink& sink)
{
    Guarded([this, &sink] { HandRows(sink); });
    StopAll();
    JoinAll();
    if (m_error)
        std::rethrow_exception(m_error);
}

// Runs a thread's work; what it throws ends the run and is kept for Finish.
template <typename Body>
void ParallelRun::Guarded(Body body)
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

void ParallelRun::StopAll()
{
    m_walk.Stop();
    m_queue.Stop();
    if (m_inFlight)
        m_inFlight->End();
}

void ParallelRun::JoinAll()
{
    if (m_control) {
        m_control->Join();
        m_control.reset();
    }
    for (const std::unique_ptr<SearchThread>& thread : m_threads)
        thread->Join();
    m_threads.clear();
    for (const std::unique_ptr<SearchThread>& thread : m_grown)
        thread->Join();
    m_grown.clear();
    if (m_readAhead)
        m_readAhead->Stop();
}

void ParallelRun::Walk()
{
    OwnDescriptorTable();
    WalkFeeder feeder(m_queue, m_settings.tellUnlisted);
    m_walk.Walk(feeder);
    feeder.Flush();
    m_queue.EndOfFiles();
}

// A worker: lists folders ahead of the walk while there are any, else searches the
// next run of files (first, when the file due waits for a worker).
void ParallelRun::Work(int id)
{
    OwnDescriptorTable();
    ParentFolder heldFolder;
    FileSearcher searcher(m_request, m_settings, &m_queue.StopFlag());
    searcher.SetDiskWaitHook([this] { m_readAhead->OnDiskWait(); });
    HeldRows rows(m_queue, m_pLayout);
    std::vector<FileQueue::Task> tasks;
    const std::function<void()> beforeRead = [this, &rows] {
        if (StopAsked())
            StopAll();
        rows.BeforeRead();
    };
    for (;;) {
        if (StopAsked())
            StopAll();
        m_inFlight->AwaitTurn(id);
        const std::uint64_t seen = m_queue.Signals();
        // Folders first, unless the file due waits for a worker: then nothing can be
        // printed until one takes it, and the first rows would wait for the listings.
        if (!m_queue.DueWaits() && m_walk.ListAhead(heldFolder)) {
            m_inFlight->AddDone(1);
            continue;
        }
        const FileQueue::Taken taken = m_queue.Take(tasks, seen);
        if (taken == FileQueue::Taken::End)
            return;
        if (taken == FileQueue::Taken::Signal)
            continue;
        rows.BeginRun(tasks.front().index);
        for (const FileQueue::Task& task : tasks) {
            rows.Begin(task.index);
            const FileSearcher::Outcome outcome = searcher.Search(task.path, task.notRegular, rows, true, beforeRead);
            // A stop may have cut the file short: it is not to be told complete, or the
            // files after it would be handed on past its missing rows.
            if (m_queue.Stopped())
                return;
            if (outcome == FileSearcher::Outcome::Left)
                rows.Retry();
            else
                rows.End(&task == &tasks.back());
        }
        m_inFlight->AddDone(tasks.size());
    }
}

// The caller's thread: the rows due, in walk order, and the files a worker left (it
// had no descriptor for them, or the sink writes to them), dealt with here in their turn.
void ParallelRun::HandRows(RowSink& sink)
{
    const std::function<bool()> goOn = [this] {
        if (!StopAsked())
            return true;
        StopAll();
        return false;
    };
    const std::function<void()> checkStop = [&goOn] { goOn(); };
    const std::function<void()> idle = [&sink] { sink.Idle(); };
    std::unique_ptr<FileSearcher> own;  // on the heap: the caller's stack may be a few KiB
    std::string chunk;
    FileQueue::Task retry;
    while (goOn()) {
        switch (m_queue.NextDue(chunk, retry, idle)) {
        case FileQueue::Due::End:
            return;
        case FileQueue::Due::Rows: {
            const std::string_view rows = m_pLayout != nullptr ? m_pLayout->TakeChunk(chunk) : chunk;
            const bool more = HeldRows::HandOn(rows, sink, m_pLayout, goOn);
            m_queue.Printed(chunk);
            if (!more)
                return;
            break;
        }
        case FileQueue::Due::Retry: {
            if (!own)
                own = std::make_unique<FileSearcher>(m_request, m_settings, &m_queue.StopFlag());
            UntilStopped untilStopped(sink, goOn);
            own->Search(retry.path, retry.notRegular, untilStopped, false, checkStop);
            if (m_queue.Stopped())
                return;  // the file may be cut short: nothing after it is handed on
            std::string none;
            m_queue.Publish(retry.index, retry.index, retry.index, none, true);
            break;
        }
        }
    }
}

}  // namespace pelkin
