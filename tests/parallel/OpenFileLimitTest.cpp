// A front end's start raises the soft limit of open files to the hard one, so that a
// search on a share can grow to as many workers as the hard limit allows.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>

#include "search/OpenFileLimit.h"
#include "search/RaisedOpenFileLimit.h"

namespace pelkin {
namespace {

// Sets the soft limit of open files to `soft`, the hard one staying `usual`'s.
void LowerSoftLimit(const rlimit& usual, rlim_t soft)
{
    rlimit low = usual;
    low.rlim_cur = soft;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
}

TEST(OpenFileLimit, SoftLimitRisesToTheHardOne)
{
    rlimit usual{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &usual), 0);
    if (usual.rlim_max < 128)
        GTEST_SKIP() << "the hard limit leaves no room to lower the soft one";
    LowerSoftLimit(usual, 64);
    RaiseOpenFileLimit();
    rlimit raised{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &raised), 0);
    setrlimit(RLIMIT_NOFILE, &usual);
    EXPECT_EQ(raised.rlim_cur, std::min<rlim_t>(usual.rlim_max, rlim_t{1} << 20));
    EXPECT_EQ(raised.rlim_max, usual.rlim_max);
}

// The window raises it only while it searches: what it starts afterwards gets the
// limit it had.
TEST(OpenFileLimit, RaisedOnlyWhileTheObjectLives)
{
    rlimit usual{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &usual), 0);
    if (usual.rlim_max < 128)
        GTEST_SKIP() << "the hard limit leaves no room to lower the soft one";
    LowerSoftLimit(usual, 64);
    rlimit during{};
    {
        const RaisedOpenFileLimit raised;
        ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &during), 0);
    }
    rlimit after{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &after), 0);
    setrlimit(RLIMIT_NOFILE, &usual);
    EXPECT_EQ(during.rlim_cur, std::min<rlim_t>(usual.rlim_max, rlim_t{1} << 20));
    EXPECT_EQ(after.rlim_cur, rlim_t{64});
    EXPECT_EQ(after.rlim_max, usual.rlim_max);
}

}  // namespace
}  // namespace pelkin
