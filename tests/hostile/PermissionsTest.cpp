// Entries that the searching user may not read. Root reads everything, so
// these run in a child that has dropped to the unprivileged user nobody.
#include <sys/stat.h>

#include <optional>

#include "tests/hostile/HostileFixture.h"
#include "tests/hostile/RowPacking.h"
#include "tests/hostile/TreeBuilder.h"
#include "tests/support/Escaped.h"

namespace pelkin::hostile {
namespace {

// Each test takes rights away as the user running the tests, then checks the rows found by a child
// running as nobody. The modes 0000, 0111 and 0444 give owner, group and others the same rights,
// so it does not matter which of these nobody counts as.
class PermissionsTest : public HostileTest {
protected:
    // The rows of a search run as nobody; skips the test when that is impossible.
    std::optional<std::vector<std::string>> SearchUnprivileged()
    {
        IsolatedOutcome outcome =
            SearchInChild(RequestFor("needle"), {.timeLimitSeconds = 10, .unprivileged = true});
        if (outcome.end == ChildEnd::Skipped) {
            // GTEST_SKIP returns from the function it stands in, so the test body has to call it;
            // the reason is kept for its message.
            m_strSkipped = outcome.description;
            return std::nullopt;
        }
        EXPECT_EQ(outcome.end, ChildEnd::Returned) << outcome.description;
        return Sorted(UnpackRows(outcome.output));
    }
    std::string m_strSkipped;
};

TEST_F(PermissionsTest, UnreadableFileGetsTheOpenFailureRow)
{
    WriteFile(InRoot("secret.txt"), "needle\n", 0000);
    WriteFile(InRoot("open.txt"), "needle\n");

    auto rows = SearchUnprivileged();
    if (!rows)
        GTEST_SKIP() << "cannot run as an unprivileged user: " << m_strSkipped;
    EXPECT_EQ(*rows, Sorted({OpenFailedRow(InRoot("secret.txt")), MatchRow(InRoot("open.txt"), 1, "needle\n")}));
}

TEST_F(PermissionsTest, UnreadableFolderContributesNothing)
{
    MakeFolder(InRoot("locked"));
    WriteFile(InRoot("locked/inner.txt"), "needle\n");
    MakeFolder(InRoot("passonly"));
    WriteFile(InRoot("passonly/inner.txt"), "needle\n");
    WriteFile(InRoot("open.txt"), "needle\n");
    // The modes are changed last: without root's rights, the files inside could no longer be
    // written afterwards.
    chmod(InRoot("locked").c_str(), 0000);
    // 0111 lets a user pass through the folder but not list it, so the name inner.txt is never
    // learned and not even a failure row comes.
    chmod(InRoot("passonly").c_str(), 0111);

    auto rows = SearchUnprivileged();
    if (!rows)
        GTEST_SKIP() << "cannot run as an unprivileged user: " << m_strSkipped;
    EXPECT_EQ(*rows, Sorted({MatchRow(InRoot("open.txt"), 1, "needle\n")}));
}

TEST_F(PermissionsTest, ListableButNotEnterableFolderReportsItsFiles)
{
    MakeFolder(InRoot("listonly"));
    WriteFile(InRoot("listonly/inner.txt"), "needle\n");
    // 0444 is the reverse of 0111: the names can be listed, but opening a file needs the folder's
    // execute bit, so the open fails.
    chmod(InRoot("listonly").c_str(), 0444);

    auto rows = SearchUnprivileged();
    if (!rows)
        GTEST_SKIP() << "cannot run as an unprivileged user: " << m_strSkipped;
    EXPECT_EQ(*rows, Sorted({OpenFailedRow(InRoot("listonly/inner.txt"))}));
}

TEST_F(PermissionsTest, UnreadableRootContributesNothing)
{
    WriteFile(InRoot("inner.txt"), "needle\n");
    chmod(Root().c_str(), 0000);

    auto rows = SearchUnprivileged();
    if (!rows)
        GTEST_SKIP() << "cannot run as an unprivileged user: " << m_strSkipped;
    EXPECT_TRUE(rows->empty()) << test::EscapedRows(*rows);
}

}  // namespace
}  // namespace pelkin::hostile
