#include "search/AddressSpace.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace pelkin {

namespace {

// What the allocator reserves for a thread's arena on a 64-bit system.
constexpr std::uint64_t ARENA_RESERVE = 64ULL << 20;
// A thread's stack when the default cannot be told.
constexpr std::uint64_t USUAL_STACK = 8ULL << 20;

// What the limits count now, from /proc/self/statm (in pages): all that is mapped
// (RLIMIT_AS), and the private writable part of it with the stack (RLIMIT_DATA counts
// that part, the stack aside). Zeros when unknown.
struct Mapped {
    std::uint64_t all = 0;
    std::uint64_t data = 0;
};

Mapped MappedNow()
{
    std::FILE* statm = std::fopen("/proc/self/statm", "re");
    if (statm == nullptr)
        return {};
    unsigned long long pages[6] = {};
    const bool read = std::fscanf(statm, "%llu %llu %llu %llu %llu %llu", &pages[0], &pages[1], &pages[2], &pages[3],
                                  &pages[4], &pages[5]) == 6;
    std::fclose(statm);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (!read || pageSize <= 0)
        return {};
    const auto page = static_cast<std::uint64_t>(pageSize);
    return Mapped{pages[0] * page, pages[5] * page};
}

// Room left under the soft limit of `resource` by `used` bytes; none without a limit.
std::optional<std::uint64_t> RoomUnder(__rlimit_resource_t resource, std::uint64_t used)
{
    rlimit limit{};
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::nullopt;
    return limit.rlim_cur > used ? limit.rlim_cur - used : 0;
}

std::uint64_t DefaultStack()
{
    pthread_attr_t attributes;
    if (pthread_getattr_default_np(&attributes) != 0)
        return USUAL_STACK;
    std::size_t size = 0;
    const bool known = pthread_attr_getstacksize(&attributes, &size) == 0 && size > 0;
    pthread_attr_destroy(&attributes);
    return known ? size : USUAL_STACK;
}

}  // namespace

std::optional<std::uint64_t> FreeAddressSpace()
{
    const Mapped mapped = MappedNow();
    const std::optional<std::uint64_t> all = RoomUnder(RLIMIT_AS, mapped.all);
    const std::optional<std::uint64_t> data = RoomUnder(RLIMIT_DATA, mapped.data);
    if (all && data)
        return std::min(*all, *data);
    return all ? all : data;
}

std::uint64_t ThreadAddressSpace(std::uint64_t stack)
{
    return (stack > 0 ? stack : DefaultStack()) + ARENA_RESERVE;
}

}  // namespace pelkin
