#include "search/ParallelSearch.h"

#include <sched.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <optional>
#include <thread>

#include "search/AddressSpace.h"
#include "search/FolderWalk.h"
#include "search/FreeDescriptors.h"
#include "search/ParallelRun.h"
#include "search/PassedRows.h"
#include "search/SearchThread.h"

namespace pelkin {

namespace {

// Workers the descriptors left allow, at most `threads`.
int WorkersFor(int threads, long freeDescriptors)
{
    if (threads < 2)
        return threads;
    const long spare = (freeDescriptors - RESERVED_DESCRIPTORS) / DESCRIPTORS_PER_WORKER;
    return static_cast<int>(std::clamp<long>(spare, 0, threads));
}

// Readers ahead the descriptors left by `workers` workers allow, at most `readers`.
int ReadersFor(int readers, int workers, long freeDescriptors)
{
    const long spare = (freeDescriptors - RESERVED_DESCRIPTORS) / DESCRIPTORS_PER_WORKER - workers;
    return static_cast<int>(std::clamp<long>(spare, 0, readers));
}

// Workers in all the descriptors left by `readers` readers ahead allow, at least
// `workers`, at most `most`.
int MostWorkersFor(int most, int workers, int readers, long freeDescriptors)
{
    const long spare = (freeDescriptors - RESERVED_DESCRIPTORS) / DESCRIPTORS_PER_WORKER - readers;
    return static_cast<int>(std::clamp<long>(spare, workers, std::max(workers, most)));
}

// Room kept in the address space, when it is limited, besides the threads: the rows
// held back, the listings read ahead and what the one-thread search needs itself.
std::uint64_t KeptAddressSpace(const ParallelSettings& parallel)
{
    return parallel.heldRowLimit + FolderWalk::READ_AHEAD_LIMIT + RUN_ADDRESS_SPACE;
}

// Address space left for the run's threads: all there is when it is not limited.
std::uint64_t RoomForThreads(const ParallelSettings& parallel)
{
    const std::optional<std::uint64_t> free = parallel.threads < 2 ? std::nullopt : FreeAddressSpace();
    if (!free)
        return UINT64_MAX;
    return *free > KeptAddressSpace(parallel) ? *free - KeptAddressSpace(parallel) : 0;
}

// Threads `room` leaves room for, each taking `each`, at most `threads`; takes their room.
int TakeThreads(std::uint64_t& room, std::uint64_t each, int threads)
{
    const int fit = static_cast<int>(std::min<std::uint64_t>(room / each, static_cast<std::uint64_t>(std::max(threads, 0))));
    if (room != UINT64_MAX)
        room -= static_cast<std::uint64_t>(fit) * each;
    return fit;
}

// The rest of a run that ran out of memory on several threads: the one-thread search,
// past the rows the sink already has.
bool FinishOnOneThread(const SearchRequest& request, RowSink& sink, const SearchSettings& settings,
                       const ParallelSettings& parallel, std::size_t passed)
{
    if (parallel.report != nullptr)
        *parallel.report = ParallelReport{.outOfMemory = true};
    PassedRows rest(sink, nullptr, passed);
    return RunSearch(request, rest, settings);
}

}  // namespace

bool RunParallelSearch(const SearchRequest& request, RowSink& sink, const SearchSettings& settings,
                       const ParallelSettings& parallel)
{
    const SearchRequest searched = AsSearched(request);
    if (!IsSearchable(searched))
        return false;
    const long freeDescriptors = parallel.threads < 2 ? 0 : FreeDescriptorCount();
    std::uint64_t room = RoomForThreads(parallel);
    const std::uint64_t perWorker = ThreadAddressSpace(SearchThread::STACK_SIZE) + WORKER_ADDRESS_SPACE;
    const int workers = TakeThreads(room, perWorker, WorkersFor(parallel.threads, freeDescriptors));
    if (workers >= 2) {
        const int readers = TakeThreads(room, ThreadAddressSpace(READER_ADDRESS_SPACE),
                                        ReadersFor(parallel.readersAhead, workers, freeDescriptors));
        const int most = workers + TakeThreads(room, perWorker,
                                               MostWorkersFor(parallel.mostWorkers, workers, readers, freeDescriptors) - workers);
        PassedRows passed(sink, parallel.layout);
        try {
            ParallelSettings counted = parallel;
            counted.layout = passed.Layout();
            ParallelRun run(searched, settings, counted);
            if (run.Start(workers, readers, most)) {
                const int started = run.Workers();
                run.Finish(passed);
                if (parallel.report != nullptr)
                    *parallel.report = ParallelReport{started, run.PeakWorkers(), run.ReadersAhead(), run.PeakHeldBytes()};
                return true;
            }
        } catch (const std::bad_alloc&) {
            if (passed.SinkThrew())
                throw;
            return FinishOnOneThread(searched, sink, settings, parallel, passed.Passed());
        }
    }
    if (parallel.report != nullptr)
        *parallel.report = ParallelReport{};
    return RunSearch(searched, sink, settings);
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
