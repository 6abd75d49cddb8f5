#pragma once

#include <cstddef>
#include <cstdint>

#include "search/RowLayout.h"
#include "search/RowSink.h"
#include "search/SearchRun.h"

namespace pelkin {

// What a parallel run reports about itself (for tests and benchmarks).
struct ParallelReport {
    int workers = 0;                 // worker threads started at first; 0: the run was RunSearch's
    int peakWorkers = 0;             // the most workers that ran at once (more while requests waited)
    int readersAhead = 0;            // readers ahead started (reading waited on the disk)
    std::size_t peakHeldBytes = 0;   // the most that the rows held back cost at once (see heldRowLimit)
    bool outOfMemory = false;        // the threads ran out of memory and RunSearch gave the rest
};

// Readers ahead by default: enough reads in flight for a fast disk.
inline constexpr int READERS_AHEAD = 64;
// Workers a run may grow to by default while its requests wait (a share's latency).
inline constexpr int MOST_WORKERS = 1024;

// How a parallel run divides its work.
struct ParallelSettings {
    // Worker threads, which list folders ahead of the walk and search files. Besides
    // them one thread walks and the caller's hands the rows on. Fewer are used when
    // descriptors are scarce: each worker holds at most DESCRIPTORS_PER_WORKER, and
    // RESERVED_DESCRIPTORS stay for the rest, all within RLIMIT_NOFILE as it is at
    // the start. Below 2 workers the run is RunSearch's.
    int threads = 2;
    // Rows made and not yet handed to the sink, of the file due and of later files
    // together, cost at most this many bytes of memory (a single chunk of rows larger
    // than that excepted); a worker whose rows would go beyond waits. Of it, the file
    // due may keep an eighth that the caller's thread has not yet handed on.
    std::size_t heldRowLimit = 64 << 20;
    // Readers ahead, started once reading waits on the disk, to keep many reads in
    // flight (see ReadAhead); fewer when descriptors are scarce, each holding at most
    // DESCRIPTORS_PER_WORKER once every worker has its own. 0: none.
    int readersAhead = READERS_AHEAD;
    // Workers the run may grow to while the workers mostly wait and more of them get
    // more done (see WorkerLevel): a share with latency rewards hundreds of requests
    // in flight, a local disk none beyond the CPUs. Fewer when descriptors or the
    // address space are scarce, as for `threads`; at most `threads`: no growth.
    int mostWorkers = MOST_WORKERS;
    // When set, filled in once the run has ended.
    ParallelReport* report = nullptr;
    // When set, the workers lay out the rows it takes, and the caller's thread hands
    // them to it in runs (RowLayout::AddLaidOut) in their place among the sink's rows.
    // A stop then takes effect between runs. Kept by the caller.
    RowLayout* layout = nullptr;
};

inline constexpr int DESCRIPTORS_PER_WORKER = 4;
inline constexpr int RESERVED_DESCRIPTORS = 8;

// Under a limit of memory (RLIMIT_AS or RLIMIT_DATA), what a worker is counted to take besides
// its thread's stack and allocator arena (its buffers, with room to spare), what a
// reader ahead's thread is counted to take for its stack, and what the run keeps
// besides the held rows and the listings read ahead (the one-thread search's own needs).
inline constexpr std::uint64_t WORKER_ADDRESS_SPACE = 2ULL << 20;
inline constexpr std::uint64_t READER_ADDRESS_SPACE = 1ULL << 20;
inline constexpr std::uint64_t RUN_ADDRESS_SPACE = 32ULL << 20;

// Runs one whole search on several threads, with exactly the rows of RunSearch in
// exactly its order, whatever the threads do: the walk is RunSearch's (folders are
// listed ahead in parallel but walked in order, a link's "first" is the first in walk
// order), files are searched out of order and their rows put back in walk order.
// The sink is called on the caller's thread only, one row at a time, as soon as the
// row is due: the file due hands its rows on as it reads (before each read of the
// next block), so the first rows come long before the end. With a layout
// (ParallelSettings::layout), rows it lays out reach it in runs instead, on the same
// thread and in the same order. The settings' read hook is
// called on the thread that reads the file, so it must be safe to call from several
// threads at once; the run's own threads have tables of descriptors of their own,
// which hold the standard streams and no other descriptor of the program (so the run
// keeps none of them open). A stop ends every thread soon; the run then hands the sink no
// further row, and no thread of the run is left once this returns. Memory beyond the
// collected paths: the rows held back (see heldRowLimit), listings read ahead
// (FolderWalk::READ_AHEAD_LIMIT), and a few buffers per worker, for as many workers
// as ran at once (at most mostWorkers). Running out of descriptors in a worker never gives a row that
// RunSearch would not give: the folder or file is dealt with again in its turn, by
// the walk or by the caller's thread. Memory is counted too where the address space
// is limited (RLIMIT_AS or RLIMIT_DATA): fewer workers and readers ahead start, none when the room
// left does not allow two, and a run whose threads still run out of memory (a
// std::bad_alloc of the run's own, not the sink's) is finished by RunSearch, which
// hands the sink only the rows after those it already has. Returns what RunSearch
// returns. Exceptions from any thread (the sink's included) end the run and come out
// of this call; std::bad_alloc too when the one-thread search runs out of memory.
bool RunParallelSearch(const SearchRequest& request, RowSink& sink, const SearchSettings& settings,
                       const ParallelSettings& parallel);

// The CPUs this process may run on (its affinity mask), at least 1.
int RunnableCpuCount();

}  // namespace pelkin
