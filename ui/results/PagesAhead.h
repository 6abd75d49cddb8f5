// Speed: the system zeroes the fresh pages the rows go to; done here on threads of their
// own, the window's thread only copies.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace pelkin {

// Makes the pages just ahead of a writer resident on a few threads of their own, so that the
// writer's thread does not stop at each fresh page while the system zeroes it. It only
// asks the system to fault the pages in (MADV_POPULATE_WRITE), which changes no byte
// and is harmless on memory that is gone, so it needs no word with the writer beyond
// where it writes. At most AHEAD bytes beyond the writer are made resident.
class PagesAhead {
public:
    static constexpr std::size_t AHEAD = std::size_t{16} << 20;
    // The system zeroes a page on one CPU; a few threads zero a few at once (at most
    // one fewer than the CPUs the process may run on).
    static constexpr std::size_t THREADS = 2;

    PagesAhead() = default;
    ~PagesAhead();
    PagesAhead(const PagesAhead&) = delete;
    PagesAhead& operator=(const PagesAhead&) = delete;

    // The writer now writes in this mapping, from its start.
    void Begin(char* mapping, std::size_t size);
    // The mapping is about to go; nothing more of it is faulted in.
    void Forget(const char* mapping);
    // The writer has written up to `at`; cheap unless it entered a new stretch of
    // REGION bytes, when the thread is asked for the next AHEAD bytes.
    void Reached(const char* at)
    {
        const std::uintptr_t region = reinterpret_cast<std::uintptr_t>(at) / REGION;
        if (region != m_nRegion) {
            m_nRegion = region;
            Ask(at);
        }
    }

private:
    static constexpr std::size_t REGION = std::size_t{2} << 20;

    void Ask(const char* at);
    void Run();

    std::uintptr_t m_nRegion = 0;  // the writer's, on the writer's thread
    std::mutex m_mutex;
    std::condition_variable m_cvWork;
    const char* m_pBegin = nullptr;  // the mapping written in
    const char* m_pEnd = nullptr;
    const char* m_pDone = nullptr;   // faulted in up to here
    const char* m_pWanted = nullptr; // to be faulted in up to here
    bool m_bStop = false;
    std::vector<std::thread> m_threads;  // started with the first mapping; last, so that they see the rest made
};

}  // namespace pelkin
