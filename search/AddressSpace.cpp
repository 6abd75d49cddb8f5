#include "search/AddressSpace.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

namespace pelkin {

namespace {

// What the allocator reserves for a thread's arena on a 64-bit system.
constexpr std::uint64_t ARENA_RESERVE = 64ULL << 20;
// A thread's stack when the default cannot be told.
constexpr std::uint64_t USUAL_STACK = 8ULL << 20;

// Bytes mapped now (the first field of /proc/self/statm, in pages); 0 when unknown.
std::uint64_t MappedNow()
{
    std::FILE* statm = std::fopen("/proc/self/statm", "re");
    if (statm == nullptr)
        return 0;
    unsigned long long pages = 0;
    const bool read = std::fscanf(statm, "%llu", &pages) == 1;
    std::fclose(statm);
    const long pageSize = sysconf(_SC_PAGESIZE);
    return read && pageSize > 0 ? pages * static_cast<std::uint64_t>(pageSize) : 0;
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
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::nullopt;
    const std::uint64_t mapped = MappedNow();
    return limit.rlim_cur > mapped ? limit.rlim_cur - mapped : 0;
}

std::uint64_t ThreadAddressSpace(std::uint64_t stack)
{
    return (stack > 0 ? stack : DefaultStack()) + ARENA_RESERVE;
}

}  // namespace pelkin
