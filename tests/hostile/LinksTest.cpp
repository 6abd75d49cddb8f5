// However the links are arranged, the walk ends and no folder is walked
// inside itself; a link to any other folder is walked like that folder.
#include "tests/hostile/HostileFixture.h"
#include "tests/hostile/RecordingSink.h"
#include "tests/hostile/TreeBuilder.h"

namespace pelkin::hostile {
namespace {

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

    EXPECT_EQ(Search(), Sorted({Hit("real/f.txt"), Hit("l1/f.txt"), Hit("l2/f.txt"), Hit("l3/f.txt"),
                                Hit("c1.txt"), Hit("c2.txt"), Hit("c3.txt")}));
}

std::string Numbered(const char* prefix, int i)
{
    std::string name = prefix;
    name += std::to_string(i);
    return name;
}

// Folders that all link to each other: every path that repeats no folder is
// walked, which is finite but grows like n!; the figures show how fast.
TEST_F(LinksTest, FoldersAllLinkingToEachOtherEndWithEverySimplePathWalked)
{
    constexpr int kFolders = 5;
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

    // Simple paths starting anywhere: sum over k = 1..n of n! / (n - k)!.
    long expected = 0;
    long term = 1;
    for (int k = 1; k <= kFolders; ++k) {
        term *= kFolders - k + 1;
        expected += term;
    }
    std::printf("[ figures  ] %d mutually linked folders: %zu files found (%ld simple paths)\n", kFolders,
                rows.size(), expected);
    EXPECT_EQ(static_cast<long>(rows.size()), expected);
}

}  // namespace
}  // namespace pelkin::hostile
