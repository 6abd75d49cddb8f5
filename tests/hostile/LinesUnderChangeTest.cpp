// A file written while a search reads it gives rows only of lines it held: never the
// start of a line cut off by a truncation, never the start of one version of a line
// joined to the end of another. The file is set from the read hook before each read,
// to the states a writer shows a reader: a rewrite seen part-way (the system shows a
// file that ends where the writer's copy stopped, such as 16 bytes short of a page),
// a file cut below what was read, one that grows back page by page, NULs read where a
// truncation cleared a page (from where the read's copy had got to, such as a page of
// the reader's memory that starts 16 bytes short of one of the file's), and NULs where
// lines were cleared and written back before the block holding them was read again
// (the hook runs before that read too). Every case runs
// through every search entry point and every vector width.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "tests/hostile/HostileFixture.h"
#include "tests/hostile/RowPacking.h"
#include "tests/hostile/TreeBuilder.h"
#include "tests/reference/ReferenceReading.h"
#include "tests/support/Escaped.h"
#include "tests/support/RecordingSink.h"
#include "tests/support/SearchRunners.h"
#include "tests/support/WidthParams.h"

namespace pelkin::hostile {
namespace {

constexpr std::size_t kPage = 4096;
constexpr std::size_t kBlock = 256 * 1024;  // what one read of the search asks for at most

// `count` lines of `length` bytes (line feed included), each holding the find text
// at its start, then its version and number.
std::string Lines(char version, int count, std::size_t length)
{
    std::string text;
    for (int i = 1; i <= count; ++i) {
        std::string line = "needle " + std::string(1, version) + std::to_string(i) + " ";
        line.resize(length - 1, version);
        text += line + '\n';
    }
    return text;
}

// What the file holds before its next read, or nothing for "as it is".
using Step = std::optional<std::string>;

struct ChangeCase {
    const char* name;
    std::string first;              // the file when the search starts
    std::vector<Step> beforeRead;   // the file before read 0, 1, ...
    std::string rowsFrom;           // the text whose rows the search must give
};

const std::string kA = Lines('a', 300, 64);
const std::string kB = Lines('b', 300, 64);
const std::string kLong = Lines('a', 3000, 100);  // a read ends inside a line

// The bytes of `text` before its last line feed at or before `end`, that included.
std::string WholeLinesOf(const std::string& text, std::size_t end)
{
    return text.substr(0, text.rfind('\n', end - 1) + 1);
}

// kA up to `end`, then NULs to the end of its page, as a read racing a truncation
// shows it: the system clears the rest of the page it cuts, while the read copies it.
std::string ClearedFrom(std::size_t end)
{
    return kA.substr(0, end) + std::string(kPage - end % kPage, '\0');
}

// `text` with NULs from `from` up to `to`, as a read racing a truncation and a
// rewrite of the lines shows it.
std::string Cleared(const std::string& text, std::size_t from, std::size_t to)
{
    std::string cleared = text;
    cleared.replace(from, to - from, to - from, '\0');
    return cleared;
}

const ChangeCase kCases[] = {
    // A rewrite seen part-way, then whole: the line read in two parts is of two versions.
    {"ShortOfAPageThenWrittenAnew", kA, {kA.substr(0, kPage - 16), kB}, WholeLinesOf(kA, kPage - 16)},
    // An append seen part-way each time: every line is whole.
    {"GrowsBackPageByPage", kA,
     {kA.substr(0, kPage - 16), kA.substr(0, 2 * kPage - 16), kA.substr(0, 3 * kPage - 16), kA}, kA},
    // The file ended short, then was emptied: its last piece is what it held when read.
    {"ShortOfAPageThenEmptied", kA, {kA.substr(0, kPage - 16), std::string()}, kA.substr(0, kPage - 16)},
    // Cut below the reading after a read that brought all it asked: the line read
    // last went on in the file and is no last piece of it.
    {"CutAfterAFullRead", kLong, {Step(), kLong.substr(0, kPage)}, WholeLinesOf(kLong, kBlock)},
    {"EmptiedAfterAFullRead", kLong, {Step(), std::string()}, WholeLinesOf(kLong, kBlock)},
    // NULs read in place of the end of a line the truncation cut off: no row of its start.
    {"NulsWhereACutLineWas", kA, {ClearedFrom(2 * kPage - 16), kA.substr(0, 2 * kPage - 64)},
     WholeLinesOf(kA, 2 * kPage - 16)},
    // NULs read where a truncation cleared lines that were written back before the
    // block was read again: the lines the file holds, each with its number (the NULs
    // took the place of line feeds, and so of lines in the count).
    {"NulsWhereLinesWereWrittenBack", kA, {Cleared(kA, 1000, kPage), kA}, kA},
    // The same, and when read again the file ends inside that block: up to there.
    {"NulsThenTheFileEndsInTheirBlock", kA, {Cleared(kA, 1000, kPage), kA.substr(0, 640)}, kA.substr(0, 640)},
    // NULs in a later block, up to its end: the earlier block stands, this one is read again.
    {"NulsInALaterBlock", kLong, {Step(), Cleared(kLong, kBlock + 5000, kBlock + 3 * kPage), kLong}, kLong},
    // NULs that the file holds: the line up to them is a row, as in any file.
    {"NulsTheFileHolds", ClearedFrom(kPage - 16) + kA.substr(kPage), {}, ClearedFrom(kPage - 16) + kA.substr(kPage)},
};

class LinesUnderChangeTest : public HostileTest,
                             public ::testing::WithParamInterface<std::tuple<std::size_t, test::SearchRunner, VectorWidth>> {
};

TEST_P(LinesUnderChangeTest, GivesOnlyLinesTheFileHeld)
{
    const ChangeCase& change = kCases[std::get<0>(GetParam())];
    const test::SearchRunner& runner = std::get<1>(GetParam());
    const std::string path = InRoot("changing.txt");
    WriteFile(path, change.first);
    const SearchRequest request = RequestFor("needle");

    const IsolatedOutcome outcome = RunIsolated({}, [&] {
        std::mutex lock;
        std::size_t reads = 0;
        SearchSettings settings;
        settings.vectorWidth = std::get<2>(GetParam());
        settings.readHook = [&](std::string_view read, std::uint64_t) {
            const std::lock_guard guard(lock);
            if (read == path && reads < change.beforeRead.size())
                if (const Step& step = change.beforeRead[reads++])
                    WriteFile(path, *step);
        };
        test::RecordingSink sink;
        runner.run(request, sink, settings);
        return PackRows(sink.rows);
    });

    ASSERT_EQ(outcome.end, ChildEnd::Returned) << outcome.description;
    const std::vector<std::string> want = reference::ReferenceRows({{path, true, change.rowsFrom}}, {"needle", true, false});
    EXPECT_EQ(test::FirstDifference(UnpackRows(outcome.output), want), "");
}

INSTANTIATE_TEST_SUITE_P(
    EveryWay, LinesUnderChangeTest,
    ::testing::Combine(::testing::Range<std::size_t>(0, std::size(kCases)), ::testing::ValuesIn(test::SEARCH_RUNNERS),
                       test::EveryRunnableWidth()),
    [](const ::testing::TestParamInfo<std::tuple<std::size_t, test::SearchRunner, VectorWidth>>& info) {
        return std::string(kCases[std::get<0>(info.param)].name) + "_" + std::get<1>(info.param).name + "_" +
               VectorWidthName(std::get<2>(info.param));
    });

}  // namespace
}  // namespace pelkin::hostile
