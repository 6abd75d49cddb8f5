/*
 * Works out how many descriptors can still be opened by taking those open below the soft limit
 * from that limit, counted from /proc/self/fd or, if that cannot be opened, number by number.
 */
#include "search/FreeDescriptors.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace pelkin {

namespace {

constexpr long COUNTED_LIMIT = 1L << 20;

// Descriptors open below `limit`, from the list the system keeps; -1 without one.
long OpenBelowFromProc(long limit)
{
    DIR* listing = opendir("/proc/self/fd");
    if (listing == nullptr)
        return -1;
    const int own = dirfd(listing);
    long open = 0;
    while (const dirent* entry = readdir(listing)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        // The end check drops "." and "..", and the listing's own descriptor is left out because
        // it is closed before the count is used.
        if (end != entry->d_name && *end == '\0' && fd != own && fd < limit)
            ++open;
    }
    closedir(listing);
    return open;
}

// The same by asking about each descriptor number (slow for high limits).
long OpenBelowByProbing(long limit)
{
    long open = 0;
    // With a limit of 1 << 20 this makes 65536 calls, not 1048576.
    for (long fd = 0; fd < std::min(limit, 65536L); ++fd)
        open += fcntl(static_cast<int>(fd), F_GETFD) != -1;
    return open;
}

}  // namespace

long DescriptorLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 0;
    return limit.rlim_cur == RLIM_INFINITY ? COUNTED_LIMIT
                                           : static_cast<long>(std::min<rlim_t>(limit.rlim_cur, COUNTED_LIMIT));
}

long FreeDescriptorCount()
{
    const long soft = DescriptorLimit();
    if (soft == 0)
        return 0;
    long open = OpenBelowFromProc(soft);
    if (open < 0)
        open = OpenBelowByProbing(soft);
    return std::max(0L, soft - open);
}

void OwnDescriptorTable()
{
#ifndef PELKIN_TSAN
    // The unsharing comes before the closing, so descriptors from 3 up close in this thread's new
    // table and stay open for the other threads.
    close_range(STDERR_FILENO + 1, ~0U, CLOSE_RANGE_UNSHARE);
#endif
}

}  // namespace pelkin
