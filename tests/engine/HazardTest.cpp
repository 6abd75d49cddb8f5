// What a folder tree can hold that must neither hang, crash nor loop the search.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "search/FileCollector.h"
#include "search/SearchRun.h"
#include "search/TextFile.h"
#include "tests/reference/ReferenceReading.h"
#include "tests/support/FolderChain.h"
#include "tests/support/RecordingSink.h"
#include "tests/support/TempDir.h"

namespace pelkin {
namespace {

using test::RecordingSink;
using test::TempDir;
using reference::ReferenceMatchRow;
using reference::ReferenceOpenFailedRow;

// A hang fails the test through SIGALRM instead of stalling the whole run.
class Hazard : public ::testing::Test {
protected:
    void SetUp() override { alarm(120); }
    void TearDown() override { alarm(0); }
};

std::vector<std::string> SortedRows(const std::string& findText, const std::string& folder, const std::string& pattern = "*")
{
    RecordingSink sink;
    EXPECT_TRUE(RunSearch(SearchRequest{findText, folder, pattern, false, false}, sink));
    std::sort(sink.rows.begin(), sink.rows.end());
    return sink.rows;
}

TEST_F(Hazard, FifoWithoutWriterIsReportedWithoutBlocking)
{
    TempDir dir;
    ASSERT_EQ(mkfifo((dir / "pipe.txt").c_str(), 0644), 0);
    ASSERT_EQ(symlink("pipe.txt", (dir / "link.txt").c_str()), 0);
    EXPECT_EQ(SortedRows("foo", dir.Path()),
              (std::vector<std::string>{ReferenceOpenFailedRow(dir / "link.txt"), ReferenceOpenFailedRow(dir / "pipe.txt")}));
    // Also when the file only became a FIFO after the walk: opening refuses it without blocking.
    TextFile file;
    EXPECT_FALSE(file.Open((dir / "pipe.txt").c_str()));
    EXPECT_FALSE(file.Open((dir / "link.txt").c_str()));
}

TEST_F(Hazard, SocketIsReported)
{
    TempDir dir;
    const std::string path = dir / "sock";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(SortedRows("foo", dir.Path()), std::vector<std::string>{ReferenceOpenFailedRow(path)});
    TextFile file;
    EXPECT_FALSE(file.Open(path.c_str()));
    close(fd);
}

TEST_F(Hazard, DevicesAreReportedAndNeverRead)
{
    TempDir dir;
    ASSERT_EQ(symlink("/dev/zero", (dir / "zero").c_str()), 0);  // endless if read
    ASSERT_EQ(symlink("/dev/null", (dir / "null").c_str()), 0);
    ASSERT_EQ(symlink("/dev/tty", (dir / "tty").c_str()), 0);    // must not become the controlling terminal
    EXPECT_EQ(SortedRows("foo", dir.Path()),
              (std::vector<std::string>{ReferenceOpenFailedRow(dir / "null"), ReferenceOpenFailedRow(dir / "tty"),
                                        ReferenceOpenFailedRow(dir / "zero")}));
    TextFile file;
    EXPECT_FALSE(file.Open("/dev/zero"));
}

TEST_F(Hazard, LinkLoopsEndTheWalk)
{
    TempDir dir;
    dir.WriteFile("top/sibling.txt", "foo\n");
    dir.WriteFile("top/root/f.txt", "foo\n");
    dir.MakeDir("top/root/a");
    dir.MakeDir("top/root/b");
    const std::string root = dir / "top/root";
    ASSERT_EQ(symlink(".", (root + "/self").c_str()), 0);
    ASSERT_EQ(symlink("..", (root + "/up").c_str()), 0);        // the parent holds root again
    ASSERT_EQ(symlink("../b", (root + "/a/tob").c_str()), 0);   // a and b link to each other
    ASSERT_EQ(symlink("../a", (root + "/b/toa").c_str()), 0);
    ASSERT_EQ(symlink("loop2", (root + "/loop1").c_str()), 0);  // links that never resolve
    ASSERT_EQ(symlink("loop1", (root + "/loop2").c_str()), 0);
    ASSERT_EQ(symlink("missing", (root + "/dangling").c_str()), 0);
    std::vector<std::string> expected = {
        ReferenceOpenFailedRow(root + "/dangling"),
        ReferenceOpenFailedRow(root + "/loop1"),
        ReferenceOpenFailedRow(root + "/loop2"),
        ReferenceMatchRow(root + "/f.txt", 1, "foo\n"),
        ReferenceMatchRow(root + "/up/sibling.txt", 1, "foo\n"),
    };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(SortedRows("foo", root), expected);
}

// Rows of the deep tree: every file, however long its path.
std::vector<std::string> DeepTreeRows(const std::string& root, int depth)
{
    std::vector<std::string> rows;
    std::string folder = root + "/";
    for (int level = 0; level <= depth; ++level, folder += "d/")
        rows.push_back(ReferenceMatchRow(folder + "f.txt", 1, "foo\n"));
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Runs in a child process: exits with 0 when the search, allowed 32 descriptors, gives `expected`.
[[noreturn]] void SearchWithFewDescriptors(const std::string& folder, const std::vector<std::string>& expected)
{
    const rlimit limit{32, 32};
    setrlimit(RLIMIT_NOFILE, &limit);
    RecordingSink sink;
    RunSearch(SearchRequest{"foo", folder, "*", false, false}, sink);
    std::sort(sink.rows.begin(), sink.rows.end());
    std::_Exit(sink.rows == expected ? 0 : 1);
}

TEST_F(Hazard, TreeThousandsOfLevelsDeepIsWalkedCompletely)
{
    constexpr int kDepth = 3000;
    TempDir dir;
    // f.txt with "foo\n" in the folder and in each of kDepth folders "d" below it.
    dir.WriteFile("f.txt", "foo\n");
    test::MakeFolderChain(dir.Path(), kDepth, "d", [](int) { return std::string("foo\n"); });
    const std::vector<std::string> expected = DeepTreeRows(dir.Path(), kDepth);
    ASSERT_GT(dir.Path().size() + 2 * kDepth, static_cast<std::size_t>(PATH_MAX));  // far past the system's path limit
    EXPECT_EQ(SortedRows("foo", dir.Path()), expected);

    // With only a few descriptors to spare the walk reaches just as far.
    EXPECT_EXIT(SearchWithFewDescriptors(dir.Path(), expected), ::testing::ExitedWithCode(0), "");
}

std::string ManyLines(int count)
{
    std::string content;
    for (int i = 1; i <= count; ++i)
        content += "line " + std::to_string(i) + " foo\n";
    return content;
}

TEST_F(Hazard, SearchOutputWrittenIntoTheSearchedTreeCannotFeedItself)
{
    // A sink that appends every row to a file inside the tree, as `pelkin-find foo . > out` does.
    TempDir dir;
    dir.WriteFile("a.txt", ManyLines(20000));
    const std::string outPath = dir.WriteFile("out.txt", "foo\n");
    struct FileSink : RowSink {
        int fd;
        void AddRow(std::string_view row) override
        {
            [[maybe_unused]] ssize_t ignored = write(fd, row.data(), row.size());
            ignored = write(fd, "\n", 1);
        }
    } sink;
    sink.fd = open(outPath.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(sink.fd, 0);
    EXPECT_TRUE(RunSearch(SearchRequest{"foo", dir.Path(), "*", false, false}, sink));
    close(sink.fd);
}

}  // namespace
}  // namespace pelkin
