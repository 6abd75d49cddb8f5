// Files that change while a search reads them: one that shrinks ends quietly with
// the rows of what was read, one that grows is read to the size it had when it was
// opened, one that is removed or replaced is read to its end, and the files after it
// are searched as usual. The changes are made from the run's read hook, so their
// moment is exact, and every case runs through every search entry point.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "search/FileCollector.h"
#include "tests/hostile/HostileFixture.h"
#include "tests/hostile/RowPacking.h"
#include "tests/hostile/TreeBuilder.h"
#include "tests/reference/ReferenceReading.h"
#include "tests/support/Escaped.h"
#include "tests/support/RecordingSink.h"
#include "tests/support/SearchRunners.h"

namespace pelkin::hostile {
namespace {

// Numbered lines that all hold the find text, several of a search's reads long.
std::string ManyLines(int count)
{
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += "line " + std::to_string(i) + " needle\n";
    return text;
}

bool Append(const std::string& path, const std::string& bytes)
{
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    close(fd);
    return written;
}

// What is done to a file while it is read.
struct FileChange {
    const char* name;  // part of test names
    // Changes the file at `path` before the read at `offset` (the bytes read of it so
    // far), knowing whether it changed it before; returns whether it changed it now.
    bool (*change)(const std::string& path, std::uint64_t offset, bool changedBefore);
    // How many bytes of the file as it was give the rows, when it held `size` bytes and
    // was first changed after `changedAt` bytes had been read.
    std::uint64_t (*bytesGivingRows)(std::uint64_t size, std::uint64_t changedAt);
};

void PrintTo(const FileChange& change, std::ostream* out)
{
    *out << change.name;
}

// A cut that leaves this much of the file beyond what was read.
constexpr std::uint64_t kCutAhead = 1000;

const FileChange kChanges[] = {
    {"CutToNothing",
     [](const std::string& path, std::uint64_t offset, bool changedBefore) {
         return offset > 0 && !changedBefore && truncate(path.c_str(), 0) == 0;
     },
     [](std::uint64_t, std::uint64_t changedAt) { return changedAt; }},
    {"CutAheadOfTheReading",
     [](const std::string& path, std::uint64_t offset, bool changedBefore) {
         return offset > 0 && !changedBefore && truncate(path.c_str(), static_cast<off_t>(offset + kCutAhead)) == 0;
     },
     [](std::uint64_t, std::uint64_t changedAt) { return changedAt + kCutAhead; }},
    {"GrowsBeforeEveryRead",
     [](const std::string& path, std::uint64_t, bool) { return Append(path, ManyLines(1000)); },
     [](std::uint64_t size, std::uint64_t) { return size; }},
    {"Removed",
     [](const std::string& path, std::uint64_t offset, bool changedBefore) {
         return offset > 0 && !changedBefore && unlink(path.c_str()) == 0;
     },
     [](std::uint64_t size, std::uint64_t) { return size; }},
    {"ReplacedByALongerOne",
     [](const std::string& path, std::uint64_t offset, bool changedBefore) {
         if (offset == 0 || changedBefore)
             return false;
         WriteFile(path + ".new", ManyLines(200000));
         return rename((path + ".new").c_str(), path.c_str()) == 0;
     },
     [](std::uint64_t size, std::uint64_t) { return size; }},
};

class ChangingFileTest : public HostileTest,
                         public ::testing::WithParamInterface<std::tuple<FileChange, test::SearchRunner>> {
protected:
    // Runs the search in a child, changing `path` from the read hook. Gives the rows
    // and the offset of the first change ("unchanged" when there was none), NUL-separated.
    IsolatedOutcome SearchChanging(const std::string& path) const
    {
        const FileChange& change = std::get<0>(GetParam());
        const test::SearchRunner& runner = std::get<1>(GetParam());
        const SearchRequest request = RequestFor("needle");
        return RunIsolated({}, [&] {
            std::mutex lock;
            bool changed = false;
            std::uint64_t changedAt = 0;
            SearchSettings settings;
            settings.readHook = [&](std::string_view read, std::uint64_t offset) {
                if (read != path)
                    return;
                const std::lock_guard<std::mutex> guard(lock);
                if (change.change(path, offset, changed) && !changed) {
                    changed = true;
                    changedAt = offset;
                }
            };
            test::RecordingSink sink;
            runner.run(request, sink, settings);
            return (changed ? std::to_string(changedAt) : std::string("unchanged")) + '\0' + PackRows(sink.rows);
        });
    }
};

TEST_P(ChangingFileTest, GivesTheRowsOfWhatWasRead)
{
    const FileChange& change = std::get<0>(GetParam());
    const std::string content = ManyLines(50000);
    const std::string path = InRoot("changing.txt");
    WriteFile(path, content);
    const std::string other = "needle\nnone\nlast needle";
    WriteFile(InRoot("other.txt"), other);
    CFileCollector collector;
    collector.Collect(Root(), "*");

    const IsolatedOutcome outcome = SearchChanging(path);

    ASSERT_EQ(outcome.end, ChildEnd::Returned) << outcome.description;
    const std::size_t cut = outcome.output.find('\0');
    const std::string changedAt = outcome.output.substr(0, cut);
    ASSERT_NE(changedAt, "unchanged") << "the hook never changed the file";
    const std::uint64_t bytes = change.bytesGivingRows(content.size(), std::stoull(changedAt));
    ASSERT_LE(bytes, content.size()) << "the cut lies beyond the end of the file";
    std::vector<reference::ReferenceFile> files;
    for (const std::string& collected : collector.m_arrFiles)
        files.push_back({collected, true, collected == path ? content.substr(0, bytes) : other});
    const std::vector<std::string> want = reference::ReferenceRows(files, {"needle", true, false});
    const std::vector<std::string> got = UnpackRows(std::string_view(outcome.output).substr(cut + 1));
    EXPECT_EQ(test::FirstDifference(got, want), "");
}

INSTANTIATE_TEST_SUITE_P(EveryWay, ChangingFileTest,
                         ::testing::Combine(::testing::ValuesIn(kChanges), ::testing::ValuesIn(test::SEARCH_RUNNERS)),
                         [](const ::testing::TestParamInfo<std::tuple<FileChange, test::SearchRunner>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace pelkin::hostile
