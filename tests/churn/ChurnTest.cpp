// The writers' churn: two writer processes change a tree of files of whole lines
// (each line carrying a checksum), and a third truncates a file of numbered lines to
// a line boundary and writes the rest back, while pelkin-find searches it again and
// again on 1, 2, 15 and 64 threads; every row must be a whole line or a file that
// could not be opened, and a row of the numbered file must carry its line's number. A long test of its own (label churn): it runs for CHURN_SECONDS, then
// ends the writers.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tests/churn/ChurnTree.h"
#include "tests/churn/ChurnWriter.h"
#include "tests/hostile/ProgramRun.h"
#include "tests/support/Escaped.h"
#include "tests/support/TempDir.h"

namespace pelkin::churn {
namespace {

constexpr int CHURN_SECONDS = 60;
constexpr const char* THREADS[] = {"15", "64", "1", "2"};
constexpr std::string_view OPEN_FAILED = "Could not open file ";

// A writer in a child of its own, killed with the test (and when the test dies).
class WriterProcess {
public:
    // `numbered`: the writer that rewrites the numbered file, else one that changes the rest.
    WriterProcess(const ChurnTree& tree, unsigned seed, bool numbered = false)
    {
        const pid_t parent = getpid();
        m_pid = fork();
        if (m_pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent)
                _exit(0);
            ChurnWriter writer(tree, seed);
            if (numbered)
                writer.RewriteNumbered();
            writer.Run();
        }
    }
    ~WriterProcess()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    WriterProcess(const WriterProcess&) = delete;
    WriterProcess& operator=(const WriterProcess&) = delete;
    bool Started() const { return m_pid > 0; }

private:
    pid_t m_pid = -1;
};

// The rows of `--rows` output that are neither a whole line nor an open failure, and
// those of the numbered file whose number is not the one its line carries.
std::vector<std::string> TornRows(std::string_view out, std::string_view numberedFile)
{
    std::vector<std::string> torn;
    while (!out.empty()) {
        const std::size_t end = out.find('\0');
        const std::string_view row = out.substr(0, end);
        out.remove_prefix(end == std::string_view::npos ? out.size() : end + 1);
        if (row.starts_with(OPEN_FAILED))
            continue;
        const std::size_t path = row.find('\x01');
        const std::size_t number = path == std::string_view::npos ? path : row.find('\x01', path + 1);
        if (number == std::string_view::npos || !ChurnTree::IsWholeLine(row.substr(number + 1))) {
            torn.emplace_back(row);
            continue;
        }
        const std::string_view line = row.substr(number + 1);
        if (row.substr(0, path) == numberedFile &&
            row.substr(path + 1, number - path - 1) != std::to_string(ChurnTree::NumberIn(line)))
            torn.emplace_back(row);
    }
    return torn;
}

TEST(ChurnTest, EveryRowIsAWholeLineWhileWritersChangeTheTree)
{
    const test::TempDir scratch;
    const ChurnTree tree(scratch.MakeDir("tree"));
    std::mt19937 random(18);
    tree.Make(random);
    const WriterProcess first(tree, 1);
    const WriterProcess second(tree, 2);
    const WriterProcess numbered(tree, 3, true);
    ASSERT_TRUE(first.Started() && second.Started() && numbered.Started());

    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(CHURN_SECONDS);
    int runs = 0;
    while (runs < 4 || std::chrono::steady_clock::now() < end) {
        const char* threads = THREADS[runs++ % std::size(THREADS)];
        const hostile::ProgramResult result = hostile::RunProgram(
            {PELKIN_FIND_PATH, "--rows", "-j", threads, "-p", "*", ChurnTree::FIND_TEXT, tree.Root()});
        ASSERT_FALSE(result.timedOut) << "-j " << threads;
        ASSERT_TRUE(result.exitCode == 0 || result.exitCode == 1) << "-j " << threads << ": " << result.err;
        const std::vector<std::string> torn = TornRows(result.out, tree.NumberedFile());
        ASSERT_TRUE(torn.empty()) << "-j " << threads << ", run " << runs << ": " << torn.size()
                                  << " torn rows, the first " << test::Escaped(torn.front());
    }
}

}  // namespace
}  // namespace pelkin::churn
