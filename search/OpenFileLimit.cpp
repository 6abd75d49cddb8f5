/*
 * Lifts the soft descriptor limit towards the hard one, and leaves it alone when it already
 * reaches the target.
 */
#include "search/OpenFileLimit.h"

#include <sys/resource.h>

#include <algorithm>

namespace pelkin {

void RaiseOpenFileLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return;
    const rlim_t most = std::min<rlim_t>(limit.rlim_max, rlim_t{1} << 20);
    if (limit.rlim_cur >= most)
        return;
    limit.rlim_cur = most;
    setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace pelkin
