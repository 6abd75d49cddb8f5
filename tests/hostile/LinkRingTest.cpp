// Rings of folders linked one to the next: a folder reached through a link below
// one reached through a link, as deep as the ring goes, lies below more links than
// the system follows in one lookup. Every file the walk reaches is opened, on every
// thread count and in the one-thread search, on the file system the tests use and
// on tmpfs (which lists a folder's entries newest first, so the walk goes down the
// ring before it meets the files).
#include <sys/mount.h>

#include <ostream>
#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "tests/hostile/HostileFixture.h"
#include "tests/hostile/ProgramRun.h"
#include "tests/hostile/RowPacking.h"
#include "tests/hostile/TreeBuilder.h"
#include "tests/support/Escaped.h"

namespace pelkin::hostile {
namespace {

constexpr std::string_view kOpenFailed = "Could not open file ";

enum class Where { TestFolder, Tmpfs };

struct RingCase {
    const char* name;
    Where where;
    int folders;
};

void PrintTo(const RingCase& ring, std::ostream* out)
{
    *out << ring.name;
}

const RingCase kRings[] = {
    {"Of60", Where::TestFolder, 60},
    {"Of2000", Where::TestFolder, 2000},
    {"Of60OnTmpfs", Where::Tmpfs, 60},
    {"Of2000OnTmpfs", Where::Tmpfs, 2000},
};

class LinkRingTest : public HostileTest, public ::testing::WithParamInterface<RingCase> {
protected:
    void SetUp() override
    {
        HostileTest::SetUp();
        if (GetParam().where == Where::Tmpfs) {
            if (mount("pelkin-test", m_strRoot.c_str(), "tmpfs", 0, "size=64m,mode=0755") != 0)
                GTEST_SKIP() << "cannot mount a tmpfs here (errno " << errno << ")";
            m_bMounted = true;
        }
        for (int i = 0; i < GetParam().folders; ++i) {
            const std::string number = std::to_string(i);
            const std::string folder = InRoot("f" + number);
            MakeFolder(folder);
            std::string line = "needle ";
            line.append(number).push_back('\n');
            WriteFile(folder + "/a.txt", line);
            MakeLink("../f" + std::to_string((i + 1) % GetParam().folders), folder + "/next");
        }
    }
    void TearDown() override
    {
        if (m_bMounted)
            umount2(m_strRoot.c_str(), MNT_DETACH);
        HostileTest::TearDown();
    }

    ProgramResult Find(const char* threads) const
    {
        ProgramOptions options;
        options.timeLimitSeconds = 120;
        return RunProgram({PELKIN_FIND_PATH, "--rows", "-j", threads, "-p", "*", "needle", Root()}, options);
    }

    bool m_bMounted = false;
};

// Each folder is walked twice: as itself, and once through the link to it from the
// folder before it (the walk of the first folder goes round the whole ring).
TEST_P(LinkRingTest, EveryFileIsOpenedOnEveryThreadCount)
{
    const IsolatedOutcome engine = SearchInChild(RequestFor("needle"), {.timeLimitSeconds = 120});
    ASSERT_EQ(engine.end, ChildEnd::Returned) << engine.description;
    const std::vector<std::string> rows = UnpackRows(engine.output);
    ASSERT_EQ(rows.size(), 2u * static_cast<std::size_t>(GetParam().folders));
    for (const std::string& row : rows)
        ASSERT_FALSE(row.starts_with(kOpenFailed)) << test::Escaped(row).substr(0, 200);

    const ProgramResult one = Find("1");
    ASSERT_EQ(one.exitCode, 0) << one.err.substr(0, 500);
    ASSERT_EQ(one.err, "");
    ASSERT_EQ(UnpackRows(one.out), rows);  // --rows ends each row with a NUL
    for (const char* threads : {"2", "15"}) {
        const ProgramResult many = Find(threads);
        ASSERT_EQ(many.exitCode, 0) << "-j " << threads << ": " << many.err.substr(0, 500);
        ASSERT_EQ(many.err, "") << "-j " << threads;
        ASSERT_TRUE(many.out == one.out) << "-j " << threads << " gave other rows than -j 1";
    }
}

INSTANTIATE_TEST_SUITE_P(Rings, LinkRingTest, ::testing::ValuesIn(kRings),
                         [](const ::testing::TestParamInfo<RingCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pelkin::hostile
