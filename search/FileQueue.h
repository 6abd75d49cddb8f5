#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pelkin {

// The files of a parallel search between the walk that collects them, the workers
// that search them out of order, and the one thread that hands their rows on in
// walk order.
//
// Files are handed to workers in walk order. A worker hands a file's rows on in
// chunks (bytes it encodes itself). The file due is the first whose rows have not all
// been handed on: its chunks go to the handing thread as they come. Chunks held count
// by what keeping them costs (their memory and their share of the lists that hold
// them), all together at most `heldRowLimit`: the file due may hold an eighth of it
// not yet handed on, and a later file adds a chunk only while all chunks held leave
// that eighth free. A worker whose chunk does not fit waits, until its file is due or
// enough has been handed on; a single chunk too large to fit is taken once nothing
// is held (of the file due: nothing of its own). No interleaving can deadlock: files
// are taken in order, so the file due is always being searched or done, and the file
// due never waits for any other.
class FileQueue {
public:
    // A file handed to a worker. `path`, followed by a NUL, stays valid until the
    // file's rows are complete.
    struct Task {
        std::size_t index = 0;  // its place in walk order
        std::string_view path;
        bool notRegular = false;
    };

    // Files for Add, in walk order: their paths in one block, each followed by a NUL,
    // so that the paths of many files cost the heap one block, freed at once.
    class Batch {
    public:
        void Add(std::string_view path, bool notRegular);
        std::size_t Size() const { return m_files.size(); }

    private:
        friend class FileQueue;
        struct File {
            std::size_t at;  // in m_paths
            std::size_t length;
            bool notRegular;
        };
        std::vector<char> m_paths;
        std::vector<File> m_files;
    };

    // What Take found.
    enum class Taken { File, Signal, End };
    // What NextDue found.
    enum class Due { Rows, Retry, End };

    explicit FileQueue(std::size_t heldRowLimit);
    virtual ~FileQueue();
    FileQueue(const FileQueue&) = delete;
    FileQueue& operator=(const FileQueue&) = delete;

    // The walk: appends files in walk order (`files` is left empty), and says that no
    // more will come.
    void Add(Batch& files);
    void EndOfFiles();
    // Whether a worker waits for a file right now (the walk then hands files on at once).
    bool WorkerWaits() const { return m_nIdle.load(std::memory_order_relaxed) > 0; }
    // Workers waiting for a file, and workers waiting for room for their rows, right
    // now: hints, read without the lock (for the count of workers kept running).
    int IdleWorkers() const { return m_nIdle.load(std::memory_order_relaxed); }
    int HeldWaiting() const { return m_nHeldWaiting.load(std::memory_order_relaxed); }

    // Workers: the next files to search, a run of consecutive ones (File), to be
    // searched in order; or, without any, waits until some come, until Signal was
    // called since Signals() gave `seenSignals` (Signal), or until no file will come
    // or the run stopped (End).
    Taken Take(std::vector<Task>& tasks, std::uint64_t seenSignals);
    std::uint64_t Signals() const { return m_nSignals.load(std::memory_order_acquire); }
    // Other work for waiting workers: wakes up to `count` of them.
    void Signal(std::size_t count);

    // Hands on a chunk of rows (`rows` may be empty) of the consecutive files of one
    // run from `at` to `index`, in order, held with file `at`; `last`: the rows of
    // file `index` are complete. The files from `doneFrom` to before `index` are
    // complete too, those before `at` without rows (a worker need not say so file by
    // file, nor hand the few rows of each file on by themselves). Waits while the
    // chunk does not fit (see above), or drops it once stopped. `rows` is left empty,
    // or, when it was a buffer of SPARE_MIN bytes or more, may get an empty buffer
    // that a chunk was handed on in.
    void Publish(std::size_t doneFrom, std::size_t at, std::size_t index, std::string& rows, bool last);
    // File `index` is left to the handing thread (a worker had no descriptor for it,
    // or the sink writes to it; those from `doneFrom` to before it are complete
    // without rows): the handing thread searches it itself when it is due, and then
    // calls Publish(index, index, index, empty, true).
    void Retry(std::size_t doneFrom, std::size_t index);
    // Whether the file due has come and no worker has taken it yet, so that nothing
    // can be handed on until one does; a hint, read without the lock.
    bool DueWaits() const
    {
        const std::size_t due = m_nDue.load(std::memory_order_relaxed);
        return m_nTaken.load(std::memory_order_relaxed) == due && m_nAdded.load(std::memory_order_relaxed) > due;
    }
    // Whether file `index` is the one due; a hint, read without the lock.
    bool IsDue(std::size_t index) const { return m_nDue.load(std::memory_order_relaxed) == index; }

    // The handing thread: waits for the next thing due, in walk order: a chunk of rows
    // (Rows: call Printed once it is handed on), a file to search itself (Retry: its
    // index and task), or the end (End: every file done, or stopped). When it would
    // wait, it calls `beforeWait` first, once, without the lock.
    Due NextDue(std::string& rows, Task& retry, const std::function<void()>& beforeWait);
    // The chunk NextDue gave has been handed on: its memory counts no more, and its
    // buffer may serve a worker's next chunk (`chunk` is left empty then).
    void Printed(std::string& chunk);

    // Readers ahead (ReadAhead): the next file that neither a worker nor a reader
    // ahead has taken, at most `reach` files beyond the next one a worker takes, into
    // `path` and `notRegular`; waits while there is none within reach. False once no
    // such file will come (all files are taken, or the run stopped).
    bool TakeAhead(std::size_t reach, std::string& path, bool& notRegular);

    // Ends every wait; chunks handed on after this are dropped. Any thread.
    void Stop();
    bool Stopped() const { return m_bStopped.load(std::memory_order_relaxed); }
    // What Stop sets, for the searchers to look at before each read: a file whose
    // reading a stop cut short is then never taken for complete, since its worker's
    // next Publish, on the same thread, sees the stop too and drops what it hands on.
    const std::atomic<bool>& StopFlag() const { return m_bStopped; }

    // The most that the chunks held ever cost at once (for tests of the limit).
    std::size_t PeakHeldBytes() const;

private:
    struct Slot {
        enum class State { Waiting, Searching, Done, Retry };
        Slot(std::string_view filePath, bool flag) : path(filePath), notRegular(flag) {}
        std::string_view path;  // in a block of m_paths
        bool notRegular;
        State state = State::Waiting;
        std::vector<std::string> chunks;  // those from `handedOn` on are still held
        std::size_t handedOn = 0;
        std::size_t bytes = 0;            // what the chunks held cost
        bool HoldsRows() const { return handedOn < chunks.size(); }
    };

    // A worker waiting for room for a chunk held with file `index`, costing `cost`.
    struct Waiter {
        std::size_t index;
        std::size_t cost;
        std::condition_variable wake;
    };

    Slot& At(std::size_t index) { return m_slots[index - m_nFirst]; }
    static std::size_t CostOf(const std::string& chunk);
    std::string TakeSpare();
    void MarkDone(std::size_t from, std::size_t to);
    std::size_t HeldForDue() const;
    bool Fits(std::size_t index, std::size_t cost, std::size_t held) const;
    void WakeIdle(std::size_t count);
    void WakeAhead(std::size_t count);
    void WakeWaiters();
    void PassFinished();
    bool HandlerHasWork() const;
    void WakeHandler();

    // Buffers of chunks handed on are kept for workers' next chunks, so that memory
    // freed on one thread serves the next chunk on another: a chunk made in the
    // memory of the thread that made it and freed on the handing thread would
    // otherwise leave that memory unused but held. At most this many, of at least
    // SPARE_MIN bytes.
    static constexpr std::size_t SPARE_CHUNKS = 64;
    static constexpr std::size_t SPARE_MIN = 32 * 1024;

    const std::size_t m_nLimit;
    mutable std::mutex m_mutex;
    std::condition_variable m_cvIdle;     // workers waiting for a file
    std::condition_variable m_cvHandler;  // the handing thread
    std::condition_variable m_cvAhead;    // readers ahead waiting for a file within reach
    std::deque<Slot> m_slots;             // from the file due on
    // The paths of the files of m_slots, a block for each batch added, with the index
    // just past its last file; a block goes once the file due has passed it.
    std::deque<std::pair<std::vector<char>, std::size_t>> m_paths;
    std::vector<std::string> m_spare;     // empty buffers of chunks handed on
    std::vector<Waiter*> m_waiters;       // workers waiting for room for a chunk, in walk order
    std::size_t m_nFirst = 0;             // the file due
    std::size_t m_nNext = 0;              // the next file to hand to a worker
    std::size_t m_nAhead = 0;             // the next file to hand to a reader ahead (if beyond m_nNext)
    std::size_t m_nAheadWaiting = 0;      // readers ahead waiting in TakeAhead
    std::size_t m_nHeld = 0;              // what the chunks held cost, the one being handed on included
    std::size_t m_nPrinting = 0;          // what the chunk being handed on costs
    std::size_t m_nPeak = 0;
    bool m_bHandlerWaits = false;
    bool m_bEnd = false;
    std::atomic<int> m_nIdle{0};
    std::atomic<int> m_nHeldWaiting{0};
    std::atomic<std::size_t> m_nDue{0};
    std::atomic<std::size_t> m_nTaken{0};  // m_nNext, for DueWaits
    std::atomic<std::size_t> m_nAdded{0};  // files added, for DueWaits
    std::atomic<std::uint64_t> m_nSignals{0};
    std::atomic<bool> m_bStopped{false};
};

}  // namespace pelkin
