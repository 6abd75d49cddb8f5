// Speed: huge pages cut the page faults of a million rows to about a quarter.
#include "ui/results/MappedMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <new>

namespace pelkin {

void* MappedMemory::do_allocate(std::size_t bytes, std::size_t alignment)
{
    // A mapping starts on a page, which serves every alignment up to the page's size.
    if (alignment > static_cast<std::size_t>(sysconf(_SC_PAGESIZE)))
        throw std::bad_alloc();
    void* p = mmap(nullptr, bytes == 0 ? 1 : bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    // Large pieces in huge pages where the system offers them: a few page faults
    // instead of one every 4 KiB while the rows arrive. Not the last: a buffer
    // resource writes its bookkeeping at a piece's end at once, and a huge page there
    // would have the writer wait while the system zeroes all of it.
    if (bytes >= HUGE_PAGE_SIZE) {
        char* const begin = static_cast<char*>(p);
        const std::uintptr_t last = (reinterpret_cast<std::uintptr_t>(begin) + bytes - 1) & ~(HUGE_PAGE_SIZE - 1);
        const auto huge = static_cast<std::size_t>(last - reinterpret_cast<std::uintptr_t>(begin));
        if (last > reinterpret_cast<std::uintptr_t>(begin))
            madvise(p, huge, MADV_HUGEPAGE);
        m_ahead.Begin(begin, bytes);
    }
    return p;
}

void MappedMemory::do_deallocate(void* p, std::size_t bytes, std::size_t)
{
    m_ahead.Forget(static_cast<const char*>(p));
    munmap(p, bytes == 0 ? 1 : bytes);
}

}  // namespace pelkin
