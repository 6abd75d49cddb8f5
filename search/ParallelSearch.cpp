#include "search/ParallelSearch.h"

#include <sched.h>

#include <algorithm>
#include <thread>

#include "search/FreeDescriptors.h"
#include "search/ParallelRun.h"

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

}  // namespace

bool RunParallelSearch(const SearchRequest& request, RowSink& sink, const SearchSettings& settings,
                       const ParallelSettings& parallel)
{
    if (!IsSearchable(request))
        return false;
    const long freeDescriptors = parallel.threads < 2 ? 0 : FreeDescriptorCount();
    const int workers = WorkersFor(parallel.threads, freeDescriptors);
    if (workers >= 2) {
        CParallelRun run(request, settings, parallel);
        if (run.Start(workers, ReadersFor(parallel.readersAhead, workers, freeDescriptors))) {
            const int started = run.Workers();
            run.Finish(sink);
            if (parallel.report != nullptr)
                *parallel.report = ParallelReport{started, run.ReadersAhead(), run.PeakHeldBytes()};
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
