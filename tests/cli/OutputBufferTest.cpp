// The output block: bytes appended in place and by Append come out in order, a full
// block is written at once, nothing is written after a failed write, and a pipe is
// made to hold a whole block.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "cli/OutputBuffer.h"

namespace pelkin {
namespace {

// What the pipe's reading end holds now.
std::string Drain(int fd)
{
    std::string text;
    char chunk[4096];
    ssize_t got = 0;
    while ((got = read(fd, chunk, sizeof chunk)) > 0)
        text.append(chunk, static_cast<std::size_t>(got));
    return text;
}

TEST(OutputBuffer, WritesInPlaceAndAppendedBytesInOrderABlockOnceFull)
{
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_NONBLOCK), 0);
    {
        OutputBuffer out(fds[1], 8);
        out.Append("ab");
        out.Pending() += "cd";
        out.Appended();
        EXPECT_EQ(Drain(fds[0]), "") << "written before the block was full";
        out.Pending() += "efghij";  // past the capacity: the whole block goes out
        out.Appended();
        EXPECT_EQ(Drain(fds[0]), "abcdefghij");
        out.Append('k');
        out.Append(std::string(20, 'l'));  // more than a block: written as it comes
        EXPECT_EQ(Drain(fds[0]), "k" + std::string(20, 'l'));
        out.Pending() += "m";
        out.Appended();
        EXPECT_TRUE(out.Flush());
        EXPECT_EQ(Drain(fds[0]), "m");
    }
    close(fds[1]);
    close(fds[0]);
}

TEST(OutputBuffer, DropsWhatComesAfterAFailedWrite)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[0]);
    signal(SIGPIPE, SIG_IGN);
    int failures = 0;
    OutputBuffer out(fds[1], 4);
    out.SetFailureHandler([&failures](int) { ++failures; });
    out.Pending() += "more than four bytes";
    out.Appended();
    out.Pending() += "and more";
    out.Appended();
    out.Append("still more");
    EXPECT_FALSE(out.Flush());
    EXPECT_EQ(out.Error(), EPIPE);
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(out.Pending().empty());
    close(fds[1]);
}

TEST(OutputBuffer, MakesAPipeHoldAWholeBlock)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const int before = fcntl(fds[1], F_GETPIPE_SZ);
    {
        OutputBuffer out(fds[1], 4 * static_cast<std::size_t>(before));
        EXPECT_GE(fcntl(fds[1], F_GETPIPE_SZ), 4 * before);
    }
    close(fds[1]);
    close(fds[0]);
}

}  // namespace
}  // namespace pelkin
