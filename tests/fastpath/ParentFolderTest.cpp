// Opening files relative to the folder held for them gives the files that full paths give.
#include "search/ParentFolder.h"

#include <fcntl.h>
#include <limits.h>

#include <gtest/gtest.h>

#include <string>

#include "search/TextFile.h"
#include "tests/support/TempDir.h"

namespace pelkin {
namespace {

// Reads a whole file opened through the given folder. A failed open gives a marker text, which
// keeps it apart from an empty file.
std::string ReadThrough(const std::string& path, ParentFolder& folder)
{
    TextFile file;
    if (!file.Open(path.c_str(), folder))
        return "(not opened)";
    std::string text;
    char buffer[64];
    // A read of 0 bytes ends the loop.
    while (const std::size_t got = file.Read(buffer, sizeof buffer))
        text.append(buffer, got);
    return text;
}

TEST(ParentFolder, OpensFilesOfChangingFoldersAsFullPathsDo)
{
    const test::TempDir dir;
    const std::string a1 = dir.WriteFile("a/one", "a1");
    const std::string a2 = dir.WriteFile("a/two", "a2");
    const std::string b1 = dir.WriteFile("a/b/one", "b1");
    // One folder object serves all the opens below, so their order matters: the same folder twice,
    // a deeper one, then back again. The last open shows that a missing file and a missing folder
    // do not spoil later ones.
    ParentFolder folder;
    EXPECT_EQ(ReadThrough(a1, folder), "a1");
    EXPECT_EQ(ReadThrough(a2, folder), "a2");
    EXPECT_EQ(ReadThrough(b1, folder), "b1");
    EXPECT_EQ(ReadThrough(a1, folder), "a1");
    EXPECT_EQ(ReadThrough(dir / "a/missing", folder), "(not opened)");
    EXPECT_EQ(ReadThrough(dir / "gone/one", folder), "(not opened)");
    EXPECT_EQ(ReadThrough(a2, folder), "a2");
}

struct ResolveCase {
    const char* path;
    bool relative;  // resolved within a held folder
    const char* name;
};

class ParentFolderResolve : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(ParentFolderResolve, HoldsTheFolderOrLeavesThePath)
{
    const ResolveCase& c = GetParam();
    ParentFolder folder;
    // On Linux AT_FDCWD is -100, so a path left whole passes only if Resolve really sets fd.
    int fd = -2;
    const char* name = folder.Resolve(c.path, fd);
    EXPECT_EQ(fd != AT_FDCWD, c.relative);
    EXPECT_STREQ(name, c.name);
}

// "/x" is held through the root folder. "plain" has no folder part and "/etc/" has no name after
// its last slash, so both stay as they are.
INSTANTIATE_TEST_SUITE_P(Table, ParentFolderResolve,
                         ::testing::Values(ResolveCase{"/etc/hostname", true, "hostname"},
                                           ResolveCase{"/x", true, "x"}, ResolveCase{"plain", false, "plain"},
                                           ResolveCase{"/no/such/folder/x", false, "/no/such/folder/x"},
                                           ResolveCase{"/etc/", false, "/etc/"}));

TEST(ParentFolder, LeavesAPathTooLongForTheSystemWhole)
{
    // With the slash this is PATH_MAX + 1 characters, over the limit even without the closing
    // null.
    std::string path = "/" + std::string(PATH_MAX, 'x');
    ParentFolder folder;
    int fd = -2;
    // Compares addresses and not text: the caller's own pointer must come back.
    EXPECT_EQ(folder.Resolve(path.c_str(), fd), path.c_str());
    EXPECT_EQ(fd, AT_FDCWD);
}

}  // namespace
}  // namespace pelkin
