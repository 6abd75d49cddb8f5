// File names with every byte a name may hold: each is found and its path
// arrives in the row exactly as its bytes are.
#include "tests/hostile/HostileFixture.h"
#include "tests/hostile/RowPacking.h"
#include "tests/hostile/TreeBuilder.h"

namespace pelkin::hostile {
namespace {

// Names that break naive handling: not UTF-8, control bytes, shell syntax,
// option look-alikes, URL syntax and the longest name the system allows.
std::vector<std::string> HostileNames()
{
    return {
        "\xff\xfe\x80.txt",
        "caf\xc3\xa9.txt",
        "new\nline.txt",
        "tab\tand\rcr.txt",
        "-rf.txt",
        "--help.txt",
        "-",
        "it's \"quoted\".txt",
        "$(touch pwned).txt",
        "`touch pwned`.txt",
        "a b;c|d&e>f<g.txt",
        "100%.txt",
        "%41%2F.txt",
        "#frag?query.txt",
        "back\\slash.txt",
        std::string(251, 'n') + ".txt",
    };
}

class NamesTest : public HostileTest {};

TEST_F(NamesTest, EveryNameIsFoundWithItsExactBytes)
{
    std::vector<std::string> expected;
    for (const auto& name : HostileNames()) {
        WriteFile(InRoot(name), "needle\n");
        expected.push_back(MatchRow(InRoot(name), 1, "needle\n"));
    }
    ASSERT_EQ(HostileNames().back().size(), 255u);

    IsolatedOutcome outcome = SearchInChild(RequestFor("needle"));

    ASSERT_EQ(outcome.end, ChildEnd::Returned) << outcome.description;
    EXPECT_EQ(Sorted(UnpackRows(outcome.output)), Sorted(expected));
}

TEST_F(NamesTest, FoldersWithHostileNamesAreWalked)
{
    std::vector<std::string> expected;
    for (const auto& name : HostileNames()) {
        MakeFolder(InRoot(name));
        WriteFile(InRoot(name + "/f.txt"), "needle\n");
        expected.push_back(MatchRow(InRoot(name + "/f.txt"), 1, "needle\n"));
    }

    IsolatedOutcome outcome = SearchInChild(RequestFor("needle"));

    ASSERT_EQ(outcome.end, ChildEnd::Returned) << outcome.description;
    EXPECT_EQ(Sorted(UnpackRows(outcome.output)), Sorted(expected));
}

}  // namespace
}  // namespace pelkin::hostile
