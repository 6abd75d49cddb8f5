#include "ui/results/PagesAhead.h"

#include <sys/mman.h>

#include <algorithm>
#include <system_error>

#include "search/ParallelSearch.h"

namespace pelkin {

PagesAhead::~PagesAhead()
{
    {
        const std::lock_guard lock(m_mutex);
        m_bStop = true;
    }
    m_cvWork.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

void PagesAhead::Begin(char* mapping, std::size_t size)
{
    {
        const std::lock_guard lock(m_mutex);
        m_pBegin = mapping;
        m_pEnd = mapping + size;
        m_pDone = mapping;
        m_pWanted = mapping;
    }
    m_nRegion = 0;
    // Beside the writer's CPU: on one CPU the writer faults its pages in itself.
    const auto threads = std::min<std::size_t>(THREADS, static_cast<std::size_t>(RunnableCpuCount() - 1));
    try {
        while (m_threads.size() < threads)
            m_threads.emplace_back([this] { Run(); });
    } catch (const std::system_error&) {
        // Fewer threads, or none: the writer faults the rest in itself, as without this.
    }
}

void PagesAhead::Forget(const char* mapping)
{
    const std::lock_guard lock(m_mutex);
    if (mapping == m_pBegin)
        m_pBegin = m_pEnd = m_pDone = m_pWanted = nullptr;
}

void PagesAhead::Ask(const char* at)
{
    {
        const std::lock_guard lock(m_mutex);
        if (at < m_pBegin || at >= m_pEnd)
            return;
        m_pWanted = at + std::min<std::size_t>(AHEAD, static_cast<std::size_t>(m_pEnd - at));
    }
    m_cvWork.notify_one();  // which wakes another while there is more
}

void PagesAhead::Run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_cvWork.wait(lock, [this] { return m_bStop || m_pWanted > m_pDone; });
        if (m_bStop)
            return;
        // A stretch at a time, so that the threads share the work; from the page the
        // writer may be in (the system skips pages already there).
        const auto region = static_cast<std::uintptr_t>(REGION);
        const auto from = std::max(reinterpret_cast<std::uintptr_t>(m_pDone) / region * region,
                                   reinterpret_cast<std::uintptr_t>(m_pBegin));
        const char* to = std::min(m_pWanted, reinterpret_cast<const char*>(from + region));
        m_pDone = to;
        const bool more = m_pWanted > m_pDone;
        lock.unlock();
        if (more)
            m_cvWork.notify_one();
#ifdef MADV_POPULATE_WRITE
        madvise(reinterpret_cast<void*>(from), static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(to) - from),
                MADV_POPULATE_WRITE);
#endif
        lock.lock();
    }
}

}  // namespace pelkin
