// However the links are arranged, the walk ends and no folder is walked
// inside itself; a link to any other folder is walked like that folder, but a
// folder is walked through a link only once per search.
#include <algorithm>

#include "tests/hostile/HostileFixture.h"
#include "tests/hostile/RowPacking.h"
#include "tests/hostile/TreeBuilder.h"

namespace pelkin::hostile {
namespace {

std::string Numbered(const char* prefix, int i)
{
    std::string name = prefix;
    name += std::to_string(i);
    return name;
}

class LinksTest : public HostileTest {
protected:
    std::vector<std::string> Search()
    {
        IsolatedOutcome outcome = SearchInChild(RequestFor("needle"), {.timeLimitSeconds = 20});
        EXPECT_EQ(outcome.end, ChildEnd::Returned) << outcome.description;
        return Sorted(UnpackRows(outcome.output));
    }
    std::string Hit(const std::string& relative) { return MatchRow(InRoot(relative), 1, "needle\n"); }
};

TEST_F(LinksTest, LinkToItselfIsNotWalkedAgain)
{
    WriteFile(InRoot("f.txt"), "needle\n");
    MakeLink(".", InRoot("self"));

    EXPECT_EQ(Search(), Sorted({Hit("f.txt")}));
}

TEST_F(LinksTest, LinkToTheParentWalksTheParentOnceWithoutReenteringTheRoot)
{
    WriteFile(InRoot("f.txt"), "needle\n");
    WriteFile(m_scratch / "outside.txt", "needle\n");
    MakeLink("..", InRoot("up"));

    EXPECT_EQ(Search(), Sorted({Hit("f.txt"), Hit("up/outside.txt")}));
}

TEST_F(LinksTest, LinkToAnAncestorFarUpIsSkipped)
{
    MakeFolder(InRoot("a"));
    MakeFolder(InRoot("a/b"));
    MakeFolder(InRoot("a/b/c"));
    WriteFile(InRoot("a/b/c/f.txt"), "needle\n");
    MakeLink("../../..", InRoot("a/b/c/back"));

    EXPECT_EQ(Search(), Sorted({Hit("a/b/c/f.txt")}));
}

TEST_F(LinksTest, TwoFoldersLinkingToEachOtherAreEachWalkedOnceInsideTheOther)
{
    MakeFolder(InRoot("a"));
    MakeFolder(InRoot("b"));
    WriteFile(InRoot("a/fa.txt"), "needle\n");
    WriteFile(InRoot("b/fb.txt"), "needle\n");
    MakeLink("../b", InRoot("a/tob"));
    MakeLink("../a", InRoot("b/toa"));

    EXPECT_EQ(Search(), Sorted({Hit("a/fa.txt"), Hit("a/tob/fb.txt"), Hit("b/fb.txt"), Hit("b/toa/fa.txt")}));
}

TEST_F(LinksTest, LinkLeavingTheTreeAndComingBackStopsAtTheRoot)
{
    MakeFolder(m_scratch / "away");
    WriteFile(m_scratch / "away/o.txt", "needle\n");
    MakeLink(Root(), m_scratch / "away/home");
    MakeLink(m_scratch / "away", InRoot("out"));

    EXPECT_EQ(Search(), Sorted({Hit("out/o.txt")}));
}

TEST_F(LinksTest, DanglingLinkIsAFileThatCannotBeOpened)
{
    MakeLink("nowhere", InRoot("gone.txt"));
    MakeLink("nowhere", InRoot("gone.h"));

    IsolatedOutcome outcome = SearchInChild(SearchRequest{"needle", Root(), "*.txt", true, false});

    ASSERT_EQ(outcome.end, ChildEnd::Returned) << outcome.description;
    EXPECT_EQ(UnpackRows(outcome.output), std::vector<std::string>{OpenFailedRow(InRoot("gone.txt"))});
}

TEST_F(LinksTest, LinksInALoopAreFilesThatCannotBeOpened)
{
    MakeLink("y", InRoot("x"));
    MakeLink("x", InRoot("y"));

    EXPECT_EQ(Search(), Sorted({OpenFailedRow(InRoot("x")), OpenFailedRow(InRoot("y"))}));
}

TEST_F(LinksTest, ChainsOfLinksReachTheirFolderAndTheirFile)
{
    MakeFolder(InRoot("real"));
    WriteFile(InRoot("real/f.txt"), "needle\n");
    MakeLink("l2", InRoot("l1"));
    MakeLink("l3", InRoot("l2"));
    MakeLink("real", InRoot("l3"));
    WriteFile(InRoot("c3.txt"), "needle\n");
    MakeLink("c3.txt", InRoot("c2.txt"));
    MakeLink("c2.txt", InRoot("c1.txt"));

    std::vector<std::string> rows = Search();

    // The folder is walked under its own name and under the first of the three
    // links the listing delivers; links to files are each a file of their own.
    const std::vector<std::string> files = {Hit("c1.txt"), Hit("c2.txt"), Hit("c3.txt"), Hit("real/f.txt")};
    int linked = 0;
    for (const char* link : {"l1/f.txt", "l2/f.txt", "l3/f.txt"})
        linked += static_cast<int>(std::count(rows.begin(), rows.end(), Hit(link)));
    EXPECT_EQ(linked, 1);
    for (const std::string& file : files)
        EXPECT_EQ(std::count(rows.begin(), rows.end(), file), 1) << file;
    EXPECT_EQ(rows.size(), files.size() + 1);
}

// Many links to one folder (as /proc/<pid>/cwd are): the folder is walked through
// one of them only, so the walk stays as large as the tree, not as the links.
TEST_F(LinksTest, ManyLinksToOneFolderWalkItThroughOneLinkOnly)
{
    MakeFolder(InRoot("shared"));
    WriteFile(InRoot("shared/f.txt"), "needle\n");
    for (int i = 0; i < 50; ++i) {
        const std::string process = Numbered("p", i);
        MakeFolder(InRoot(process));
        MakeLink("../shared", InRoot(process + "/cwd"));
    }

    std::vector<std::string> rows = Search();

    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(std::count(rows.begin(), rows.end(), Hit("shared/f.txt")), 1);
}

// Folders that all link to each other: walked without the links would visit
// every path that repeats no folder, which grows like n!. Each folder is walked
// under its own name and once through a link, so the walk stays linear.
TEST_F(LinksTest, FoldersAllLinkingToEachOtherAreEachWalkedOnceThroughALink)
{
    constexpr int kFolders = 8;
    for (int i = 0; i < kFolders; ++i) {
        std::string name = Numbered("n", i);
        MakeFolder(InRoot(name));
        WriteFile(InRoot(name + "/f.txt"), "needle\n");
    }
    for (int i = 0; i < kFolders; ++i) {
        for (int j = 0; j < kFolders; ++j) {
            if (i != j)
                MakeLink("../" + Numbered("n", j), InRoot(Numbered("n", i) + "/" + Numbered("to", j)));
        }
    }

    std::vector<std::string> rows = Search();

    EXPECT_EQ(static_cast<long>(rows.size()), 2L * kFolders);
    for (int i = 0; i < kFolders; ++i)
        EXPECT_EQ(std::count(rows.begin(), rows.end(), Hit(Numbered("n", i) + "/f.txt")), 1);
}

}  // namespace
}  // namespace pelkin::hostile
