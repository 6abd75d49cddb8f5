// Paths of any length and through any number of links: opened in pieces, or relative
// to a folder held above them, so that no system call gets a path the system would
// refuse or one that meets more links than it follows in one lookup.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "search/OpenPath.h"
#include "search/ParentFolder.h"
#include "search/TextFile.h"
#include "tests/support/FolderChain.h"
#include "tests/support/TempDir.h"

namespace pelkin {
namespace {

std::string ReadAll(int fd)
{
    std::string text;
    char buffer[256];
    for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    close(fd);
    return text;
}

std::string ReadThrough(const std::string& path, ParentFolder& folder)
{
    TextFile file;
    if (!file.Open(path.c_str(), folder))
        return "(not opened: " + std::to_string(file.OpenError()) + ")";
    std::string text;
    char buffer[256];
    while (const std::size_t got = file.Read(buffer, sizeof buffer))
        text.append(buffer, got);
    return text;
}

class LongPath : public ::testing::Test {
protected:
    test::TempDir m_dir;
    // 1,500 levels of a 9-byte name: more than three times PATH_MAX. Each f.txt holds its depth.
    const std::string m_strDeep =
        test::MakeFolderChain(m_dir.Path(), 1500, "abcdefgh", [](int depth) { return std::to_string(depth); });
};

TEST_F(LongPath, IsOpenedInPiecesFromTheStartOrFromAFolder)
{
    ASSERT_GT(m_strDeep.size(), 3u * PATH_MAX);
    EXPECT_EQ(ReadAll(OpenPath(AT_FDCWD, m_strDeep + "/f.txt", O_RDONLY | O_CLOEXEC)), "1500");
    const int top = open(m_dir.Path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(top, 0);
    EXPECT_EQ(ReadAll(OpenPath(top, m_strDeep.substr(m_dir.Path().size() + 1) + "/f.txt", O_RDONLY | O_CLOEXEC)), "1500");
    EXPECT_EQ(ReadAll(OpenPath(top, "abcdefgh/f.txt", O_RDONLY | O_CLOEXEC)), "1");
    EXPECT_EQ(ReadAll(OpenPath(top, "", O_RDONLY | O_DIRECTORY | O_CLOEXEC)), "");  // the folder itself
    close(top);
}

TEST_F(LongPath, WithAMissingPieceOrANameTooLongToCutFailsAsTheSystemWould)
{
    EXPECT_EQ(OpenPath(AT_FDCWD, m_strDeep + "/missing/f.txt", O_RDONLY | O_CLOEXEC), -1);
    EXPECT_EQ(errno, ENOENT);
    const std::string uncuttable = "/" + std::string(PATH_MAX, 'x');
    EXPECT_EQ(OpenPath(AT_FDCWD, uncuttable, O_RDONLY | O_CLOEXEC), -1);
    EXPECT_EQ(errno, ENAMETOOLONG);
}

TEST_F(LongPath, FilesAtAnyDepthOpenThroughTheHeldFolderGoingDownAndUp)
{
    ParentFolder folder;
    std::string middle = m_dir.Path();
    for (int level = 1; level <= 700; ++level)
        middle += "/abcdefgh";
    // Down from a folder held above, back up to a folder not below the one held, down again.
    EXPECT_EQ(ReadThrough(middle + "/f.txt", folder), "700");
    EXPECT_EQ(ReadThrough(m_strDeep + "/f.txt", folder), "1500");
    EXPECT_EQ(ReadThrough(middle + "/f.txt", folder), "700");
    EXPECT_EQ(ReadThrough(m_dir.Path() + "/abcdefgh/f.txt", folder), "1");
    EXPECT_EQ(ReadThrough(m_strDeep + "/f.txt", folder), "1500");
    EXPECT_EQ(ReadThrough(m_strDeep + "/missing.txt", folder), "(not opened: " + std::to_string(ENOENT) + ")");
}

TEST_F(LongPath, FolderHeldForListingIsReachedFromTheOneBefore)
{
    ParentFolder folder;
    std::string path = m_dir.Path() + "/";
    for (int level = 1; level <= 1500; ++level) {
        path += "abcdefgh/";
        const int fd = folder.HoldFolder(path);
        ASSERT_GE(fd, 0) << level;
        ASSERT_EQ(ReadAll(openat(fd, "f.txt", O_RDONLY | O_CLOEXEC)), std::to_string(level));
    }
    // The same folder again gives a fresh descriptor at the listing's start.
    EXPECT_GE(folder.HoldFolder(path), 0);
}

// Three folders in a ring, each with a link to the next: a path through it follows
// one link a name, past what the system follows in one lookup. A name that alone
// meets too many links fails as the system fails it.
class ThroughLinks : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"a", "b", "c"}) {
            const std::string folder = m_dir.MakeDir(name);
            WriteText(folder + "/f.txt", name);
        }
        Link("../b", "a/next");
        Link("../c", "b/next");
        Link("../a", "c/next");
        Link("loop", "a/loop");
        // A chain of 45 links, each to the one after it, the last to a folder.
        for (int i = 0; i < 45; ++i)
            Link(i == 44 ? std::string("../b") : std::string("l").append(std::to_string(i + 1)),
                 std::string("a/l").append(std::to_string(i)));
    }

    // "a/" and `nexts` times "next/".
    static std::string Ring(int nexts)
    {
        std::string path = "a/";
        for (int i = 0; i < nexts; ++i)
            path += "next/";
        return path;
    }

    void Link(const std::string& target, const std::string& at) const
    {
        ASSERT_EQ(symlink(target.c_str(), (m_dir.Path() + "/" + at).c_str()), 0) << at;
    }

    static void WriteText(const std::string& path, const std::string& text)
    {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << path;
        ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        close(fd);
    }

    test::TempDir m_dir;
};

TEST_F(ThroughLinks, APathThroughAnyNumberOfLinksOpensAsNameAfterName)
{
    const int top = open(m_dir.Path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(top, 0);
    for (const int nexts : {1, 39, 40, 41, 100, 1000}) {  // 1,000: past PATH_MAX too
        const char* want[] = {"a", "b", "c"};
        EXPECT_EQ(ReadAll(OpenPath(top, Ring(nexts) + "f.txt", O_RDONLY | O_CLOEXEC)), want[nexts % 3]) << nexts;
        EXPECT_EQ(ReadAll(OpenPath(AT_FDCWD, m_dir.Path() + "/" + Ring(nexts) + "f.txt", O_RDONLY | O_CLOEXEC)),
                  want[nexts % 3])
            << nexts;
    }
    close(top);
}

TEST_F(ThroughLinks, ANameWithTooManyLinksOfItsOwnFailsAsTheSystemWould)
{
    EXPECT_EQ(OpenPath(AT_FDCWD, m_dir.Path() + "/" + Ring(51) + "loop/f.txt", O_RDONLY | O_CLOEXEC), -1);
    EXPECT_EQ(errno, ELOOP);
    EXPECT_EQ(OpenPath(AT_FDCWD, m_dir.Path() + "/" + Ring(51) + "l0/f.txt", O_RDONLY | O_CLOEXEC), -1);
    EXPECT_EQ(errno, ELOOP);
    // 40 links of its own, as many as the system follows, after 51 others.
    EXPECT_EQ(ReadAll(OpenPath(AT_FDCWD, m_dir.Path() + "/a/l5/f.txt", O_RDONLY | O_CLOEXEC)), "b");
    EXPECT_EQ(ReadAll(OpenPath(AT_FDCWD, m_dir.Path() + "/" + Ring(51) + "l5/f.txt", O_RDONLY | O_CLOEXEC)), "b");
    EXPECT_EQ(OpenPath(AT_FDCWD, m_dir.Path() + "/" + Ring(50) + "f.txt/x", O_RDONLY | O_CLOEXEC), -1);
    EXPECT_EQ(errno, ENOTDIR);
}

TEST_F(ThroughLinks, FilesBelowManyLinksOpenThroughTheHeldFolderGoingUpAndDown)
{
    ParentFolder folder;
    const char* want[] = {"a", "b", "c"};
    for (const int nexts : {200, 199, 198, 60, 300, 41, 2})
        EXPECT_EQ(ReadThrough(m_dir.Path() + "/" + Ring(nexts) + "f.txt", folder), want[nexts % 3]) << nexts;
}

}  // namespace
}  // namespace pelkin
