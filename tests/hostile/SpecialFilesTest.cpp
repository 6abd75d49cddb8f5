// Entries that are not regular files must never block or be read without
// end: each gets the open-failure row, and the rest of the tree is searched.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "tests/hostile/HostileFixture.h"
#include "tests/hostile/RowPacking.h"
#include "tests/hostile/TreeBuilder.h"
#include "tests/support/Escaped.h"
#include "tests/support/ParallelOracle.h"
#include "tests/support/RecordingSink.h"

namespace pelkin::hostile {
namespace {

// A path beside the searched folder "root" that holds path.
std::string OutsideRoot(const std::string& path, const std::string& name)
{
    // Cuts at the last "/root/": "/tmp/x/root/fifolink.txt" with the name "fifo" gives
    // "/tmp/x/fifo". A link target placed there is not listed by the search and so adds no row of
    // its own.
    return path.substr(0, path.rfind("/root/")) + "/" + name;
}

// One kind of entry and the function that creates it. The name serves both as the file's name and
// as the test's suffix, so it must be unique and made of letters, digits or underscores.
struct SpecialEntry {
    const char* name;
    std::function<void(const std::string& path)> make;
};

void PrintTo(const SpecialEntry& entry, std::ostream* out)
{
    *out << entry.name;
}

class SpecialEntryTest : public HostileTest, public ::testing::WithParamInterface<SpecialEntry> {};

TEST_P(SpecialEntryTest, GetsTheOpenFailureRowWithoutBlocking)
{
    // An ordinary file beside the special one shows that the search carries on past the entry it
    // cannot open.
    WriteFile(InRoot("plain.txt"), "needle\n");
    std::string special = InRoot(std::string(GetParam().name) + ".txt");
    GetParam().make(special);

    // A search that blocks on a FIFO or reads an endless device runs into the time limit, and the
    // check of outcome.end then fails instead of the whole test program hanging.
    IsolatedOutcome outcome = SearchInChild(RequestFor("needle"), {.timeLimitSeconds = 10});

    ASSERT_EQ(outcome.end, ChildEnd::Returned) << outcome.description;
    // The order of a folder's listing is up to the file system, so both sides are sorted before
    // they are compared.
    EXPECT_EQ(Sorted(UnpackRows(outcome.output)),
              Sorted({OpenFailedRow(special), MatchRow(InRoot("plain.txt"), 1, "needle\n")}))
        << test::EscapedRows(UnpackRows(outcome.output));
}

// The devices differ in how they would go wrong: zero and urandom never end, while null ends at
// once and would look like an empty file without a match. The links make sure that the kind of the
// target counts, not that of the entry in the listing.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SpecialEntryTest,
    ::testing::Values(SpecialEntry{"fifo", MakeFifo}, SpecialEntry{"socket", MakeUnixSocket},
                      SpecialEntry{"zero", [](const std::string& p) { MakeLink("/dev/zero", p); }},
                      SpecialEntry{"urandom", [](const std::string& p) { MakeLink("/dev/urandom", p); }},
                      SpecialEntry{"null", [](const std::string& p) { MakeLink("/dev/null", p); }},
                      SpecialEntry{"fifolink",
                                   [](const std::string& p) {
                                       MakeFifo(OutsideRoot(p, "fifo"));
                                       MakeLink(OutsideRoot(p, "fifo"), p);
                                   }},
                      SpecialEntry{"socketlink",
                                   [](const std::string& p) {
                                       MakeUnixSocket(OutsideRoot(p, "socket"));
                                       MakeLink(OutsideRoot(p, "socket"), p);
                                   }}),
    [](const ::testing::TestParamInfo<SpecialEntry>& info) { return std::string(info.param.name); });

class SpecialFileTest : public HostileTest {};

// Files under /proc report a size of 0 although they have content, so a reader that relied on the
// size would find no row here.
TEST_F(SpecialFileTest, ProcStatusIsReadToItsEndAsARegularFile)
{
    MakeLink("/proc/self/status", InRoot("status"));
    SearchRequest request = RequestFor("Name:");

    // "/proc/self" means whichever process opens it. The search and the read of comm therefore
    // share one child, and both see the same process name.
    IsolatedOutcome outcome = RunIsolated({.timeLimitSeconds = 10}, [&request] {
        test::RecordingSink sink;
        RunSearch(request, sink);
        test::ThrowIfParallelDiffers(request, sink);
        // The reader is this child, so its own name is on the line.
        return ReadWholeFile("/proc/self/comm") + '\0' + PackRows(sink.rows);
    });

    ASSERT_EQ(outcome.end, ChildEnd::Returned) << outcome.description;
    // The first NUL ends comm, and the packed rows follow it. comm keeps its own line feed, which
    // completes the expected "Name:" row.
    size_t cut = outcome.output.find('\0');
    std::string comm = outcome.output.substr(0, cut);
    EXPECT_EQ(UnpackRows(std::string_view(outcome.output).substr(cut + 1)),
              std::vector<std::string>{MatchRow(InRoot("status"), 1, "Name:\t" + comm)});
}

// A writer blocked in open() on a FIFO is released the moment anybody opens
// the FIFO for reading, so a released writer means the search opened it.
class FifoWriter {
public:
    // The child blocks in open() until a reader comes, then writes and leaves. It ends with _exit
    // so that it runs none of the test program's exit handlers and does not flush its copied
    // buffers.
    explicit FifoWriter(const std::string& path)
    {
        m_pid = fork();
        if (m_pid == 0) {
            int fd = open(path.c_str(), O_WRONLY);
            if (fd >= 0)
                (void)!write(fd, "needle\n", 7);
            _exit(0);
        }
        m_strPath = path;
    }
    ~FifoWriter()
    {
        // Opening for reading with O_NONBLOCK returns at once even without a writer, so the
        // destructor cannot hang. The kill then ends a child that is still there, and waitpid
        // collects it.
        int fd = open(m_strPath.c_str(), O_RDONLY | O_NONBLOCK);
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        if (fd >= 0)
            close(fd);
    }
    bool Released() const
    {
        // Gives a writer that was just released time to write and exit.
        usleep(50000);
        int status;
        // With WNOHANG the result is 0 while the child still waits, and its pid once it has ended.
        // The status is not examined, so a writer killed by SIGPIPE because the reader had already
        // closed counts as released too.
        return waitpid(m_pid, &status, WNOHANG) == m_pid;
    }

private:
    pid_t m_pid = -1;
    std::string m_strPath;
};

TEST_F(SpecialFileTest, FifoKnownFromTheListingIsNeverOpened)
{
    std::string fifo = InRoot("pipe.txt");
    MakeFifo(fifo);
    // The FIFO must exist before the writer starts: on a missing path open() would fail at once,
    // and the ended child would look released.
    FifoWriter writer(fifo);
    usleep(50000);  // let the writer reach its open()

    IsolatedOutcome outcome = SearchInChild(RequestFor("needle"), {.timeLimitSeconds = 10});

    ASSERT_EQ(outcome.end, ChildEnd::Returned) << outcome.description;
    EXPECT_EQ(UnpackRows(outcome.output), std::vector<std::string>{OpenFailedRow(fifo)});
    EXPECT_FALSE(writer.Released()) << "the search opened the FIFO";
}

}  // namespace
}  // namespace pelkin::hostile
