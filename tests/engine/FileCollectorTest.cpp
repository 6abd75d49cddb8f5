/*
 * Checks which paths CFileCollector gathers from a folder tree, in what order, and which of them
 * it flags as not regular. The tests build their trees in temporary folders, call Collect and read
 * m_arrFiles, with m_arrNotRegular running beside it. A folder's listing has no fixed order, so
 * results with several different paths are sorted before they are compared. The exception is the
 * test of the order itself, which compares with ReferenceWalk.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "search/FileCollector.h"
#include "search/WildcardMatch.h"
#include "tests/support/TempDir.h"

namespace pelkin {
namespace {

using test::TempDir;

// Uses a fresh collector for each call, because Collect adds to what is already there.
std::vector<std::string> Collected(const std::string& folder, const std::string& pattern)
{
    CFileCollector collector;
    collector.Collect(folder, pattern);
    // The two vectors are read by the same index, so their lengths must agree for any folder and
    // pattern.
    EXPECT_EQ(collector.m_arrFiles.size(), collector.m_arrNotRegular.size());
    return collector.m_arrFiles;
}

std::vector<std::string> Sorted(std::vector<std::string> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

// The walk written the plain way, recursively, for trees without links: the order
// the collector must reproduce.
void ReferenceWalk(std::string folder, const std::string& pattern, std::vector<std::string>& out)
{
    // Needs a folder text that is not empty. A slash is added only where none is, so the given
    // text stays the exact start of each path.
    if (folder.back() != '/')
        folder += '/';
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr)
        return;
    while (const dirent* entry = readdir(listing)) {
        std::string name = entry->d_name;
        // Following these two would walk the same folder, or its parent, again without end.
        if (name == "." || name == "..")
            continue;
        std::string path = folder + name;
        struct stat st {};
        // The walk goes down at the place where the folder is listed, which puts its files between
        // those of its parent. An entry that stat cannot read counts as a file.
        if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            ReferenceWalk(path, pattern, out);
        else if (WildcardMatch(pattern.c_str(), path.c_str()))
            out.push_back(path);
    }
    closedir(listing);
}

TEST(FileCollector, FolderWithAndWithoutTrailingSlashGiveTheSamePaths)
{
    TempDir dir;
    dir.WriteFile("a.h", "");
    dir.WriteFile("inc/b.h", "");
    std::vector<std::string> expected = {dir / "a.h", dir / "inc/b.h"};
    EXPECT_EQ(Sorted(Collected(dir.Path(), "*.h")), expected);
    EXPECT_EQ(Sorted(Collected(dir.Path() + "/", "*.h")), expected);
}

TEST(FileCollector, FolderTextIsKeptExactlyAsGiven)
{
    TempDir dir;
    dir.WriteFile("sub/x.h", "");
    // The text ends in two slashes and goes through "..": neither may be tidied, and no third
    // slash may be added.
    std::string unusual = dir.Path() + "/sub/../sub//";
    EXPECT_EQ(Collected(unusual, "*.h"), std::vector<std::string>{unusual + "x.h"});
}

TEST(FileCollector, PatternIsMatchedAgainstTheFullPathOfFilesOnly)
{
    TempDir dir;
    dir.WriteFile("a.h", "");
    dir.WriteFile("a.b.h", "");
    dir.WriteFile("a.H", "");
    dir.WriteFile("a.hpp", "");
    dir.WriteFile("x.h/readme", "");  // a directory called x.h is never collected
    // "a.b.h" shows that the star runs across dots, "a.H" that case counts, and "a.hpp" that the
    // pattern has to reach the end of the path.
    EXPECT_EQ(Sorted(Collected(dir.Path(), "*.h")), Sorted({dir / "a.h", dir / "a.b.h"}));
}

TEST(FileCollector, StarDotStarNeedsADotSomewhereInThePath)
{
    // The pattern sees the whole path: the folder is made where no dot can come
    // before the tree's own names (/tmp and the letters of mkdtemp), whatever $TMPDIR is.
    TempDir dir("/tmp");
    ASSERT_EQ(dir.Path().find('.'), std::string::npos) << dir.Path();
    dir.WriteFile("my.dir/Makefile", "");
    dir.WriteFile("work/Makefile", "");
    // Neither file name has a dot; my.dir/Makefile matches through the dot of its folder.
    EXPECT_EQ(Collected(dir.Path(), "*.*"), std::vector<std::string>{dir / "my.dir/Makefile"});
}

TEST(FileCollector, StarCollectsHiddenFilesAndNamesThatAreNotUtf8)
{
    TempDir dir;
    dir.WriteFile(".hidden", "");
    dir.WriteFile("caf\xE9", "");
    dir.WriteFile("sub/.x", "");
    // The star takes a leading dot, unlike in a shell, and the lone byte \xE9 has to come back
    // unchanged.
    EXPECT_EQ(Sorted(Collected(dir.Path(), "*")), Sorted({dir / ".hidden", dir / "caf\xE9", dir / "sub/.x"}));
}

TEST(FileCollector, MissingFolderOrAFileAsFolderCollectsNothing)
{
    TempDir dir;
    dir.WriteFile("plain.txt", "");
    EXPECT_TRUE(Collected(dir / "missing", "*").empty());
    EXPECT_TRUE(Collected(dir / "plain.txt", "*").empty());
    // Here the folder can be listed, but the pattern matches nothing in it.
    EXPECT_TRUE(Collected(dir.Path(), "*.none").empty());
}

TEST(FileCollector, UnlistableSubFolderContributesNothingAndTheWalkGoesOn)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root";
    TempDir dir;
    dir.WriteFile("closed/inner.txt", "");
    dir.WriteFile("open/outer.txt", "");
    // Mode 0 takes away the right to list the folder, while its parent can still see it as a
    // folder.
    chmod((dir / "closed").c_str(), 0);
    EXPECT_EQ(Collected(dir.Path(), "*.txt"), std::vector<std::string>{dir / "open/outer.txt"});
}

TEST(FileCollector, EachCallAppends)
{
    TempDir dir;
    dir.WriteFile("a.h", "");
    CFileCollector collector;
    collector.Collect(dir.Path(), "*.h");
    collector.Collect(dir.Path(), "*.h");
    // A path found by both calls is there twice: nothing removes duplicates.
    EXPECT_EQ(collector.m_arrFiles, (std::vector<std::string>{dir / "a.h", dir / "a.h"}));
}

TEST(FileCollector, OrderIsTheListingOrderDepthFirstAndInterleaved)
{
    // A generated tree, wide and deep enough that sub-folders fall between files
    // in their parents' listings.
    TempDir dir;
    // The fixed seed gives the same tree of names in every run, so a failure can be repeated.
    // Plain remainders are used because the results of the standard distributions may differ
    // between libraries.
    std::mt19937 random(7);
    // The empty name is the top folder, so files and folders can land there too.
    std::vector<std::string> folders = {""};
    for (int i = 0; i < 60; ++i) {
        std::string parent = folders[random() % folders.size()];
        std::string name = (parent.empty() ? "" : parent + "/") + "d" + std::to_string(i);
        dir.MakeDir(name);
        folders.push_back(name);
    }
    for (int i = 0; i < 400; ++i) {
        std::string parent = folders[random() % folders.size()];
        const char* ext = (i % 3 == 0) ? ".h" : ".txt";
        dir.WriteFile((parent.empty() ? "" : parent + "/") + "f" + std::to_string(i) + ext, "");
    }
    // "*1*" is matched against the whole path, so a file without a 1 in its name is taken when a
    // folder above it has one, as in "d1/f20.txt".
    for (const char* pattern : {"*", "*.h", "*1*"}) {
        std::vector<std::string> expected;
        ReferenceWalk(dir.Path(), pattern, expected);
        // Not sorted on purpose: the tree does not change between the two walks, so both see the
        // same listings and must agree place by place.
        EXPECT_EQ(Collected(dir.Path(), pattern), expected) << pattern;
    }
}

TEST(FileCollector, LinkToADirectoryIsWalkedLikeTheDirectory)
{
    TempDir outside;
    outside.WriteFile("target/t.h", "");
    TempDir dir;
    dir.WriteFile("a.h", "");
    ASSERT_EQ(symlink(outside.Path().c_str(), (dir / "link").c_str()), 0);
    // The path goes through the link's own name and not through the folder it leads to.
    EXPECT_EQ(Sorted(Collected(dir.Path(), "*.h")), Sorted({dir / "a.h", dir / "link/target/t.h"}));
}

TEST(FileCollector, EntriesKnownNotToBeRegularFilesAreFlagged)
{
    TempDir dir;
    dir.WriteFile("plain", "");
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
    ASSERT_EQ(symlink("/dev/null", (dir / "devlink").c_str()), 0);
    ASSERT_EQ(symlink("plain", (dir / "filelink").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", (dir / "dangling").c_str()), 0);
    CFileCollector collector;
    collector.Collect(dir.Path(), "*");
    ASSERT_EQ(collector.m_arrFiles.size(), 5u);
    for (std::size_t i = 0; i < collector.m_arrFiles.size(); ++i) {
        const std::string& path = collector.m_arrFiles[i];
        // A link is judged by what it leads to: the one to /dev/null is flagged, the one to
        // "plain" is not. The dangling link is not flagged either, as nothing is known about its
        // target.
        bool special = path == dir / "fifo" || path == dir / "devlink";
        EXPECT_EQ(collector.m_arrNotRegular[i], special) << path;
    }
}

}  // namespace
}  // namespace pelkin
