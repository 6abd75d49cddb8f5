// A front end's start raises the soft limit of open files to the hard one, so that a
// search on a share can grow to as many workers as the hard limit allows.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>

#include "search/OpenFileLimit.h"

namespace pelkin {
namespace {

TEST(OpenFileLimit, SoftLimitRisesToTheHardOne)
{
    rlimit usual{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &usual), 0);
    if (usual.rlim_max < 128)
        GTEST_SKIP() << "the hard limit leaves no room to lower the soft one";
    rlimit low = usual;
    low.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    RaiseOpenFileLimit();
    rlimit raised{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &raised), 0);
    setrlimit(RLIMIT_NOFILE, &usual);
    EXPECT_EQ(raised.rlim_cur, std::min<rlim_t>(usual.rlim_max, rlim_t{1} << 20));
    EXPECT_EQ(raised.rlim_max, usual.rlim_max);
}

}  // namespace
}  // namespace pelkin
