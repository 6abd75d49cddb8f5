#include "search/ParallelSearch.h"

#include <sched.h>

#include <algorithm>
#include <thread>

#include "search/FreeDescriptors.h"
#include "search/ParallelRun.h"

namespace pelkin {

namespace {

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
    if (!IsSearchable(request))
        return false;
    const int workers = WorkersFor(parallel.threads);
    if (workers >= 2) {
        CParallelRun run(request, settings, parallel);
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
