// What a search tells its sink beyond the rows, on every search entry point: why a
// file could not be opened, which file it passed over because the sink writes to it,
// and, when asked, only each file's first match, read no further.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "search/FileCollector.h"
#include "search/SearchRun.h"
#include "tests/support/RecordingSink.h"
#include "tests/support/SearchRunners.h"
#include "tests/support/TempDir.h"

namespace pelkin {
namespace {

using test::TempDir;

// Rows as RecordingSink keeps them, with the notices in their place among them.
class NoticeSink : public test::RecordingSink {
public:
    // The base call comes first, so the row is already counted: a failure that makes the first row
    // reads "after 1".
    void AddOpenFailedRow(std::string_view rowText, std::string_view path, int error) override
    {
        RecordingSink::AddOpenFailedRow(rowText, path, error);  // the row, as before
        notices.push_back(std::string(path) + " " + std::to_string(error) + " after " + std::to_string(rows.size()));
    }
    void SkipSinkFile(std::string_view path) override
    {
        // No row is added for a skipped file, so the number counts the rows before it.
        notices.push_back(std::string(path) + " skipped after " + std::to_string(rows.size()));
    }
    std::vector<std::string> notices;
};

class SinkNotices : public ::testing::TestWithParam<test::SearchRunner> {};

// The files of `dir` in walk order.
std::vector<std::string> Collected(const TempDir& dir)
{
    CFileCollector collector;
    collector.Collect(dir.Path(), "*");
    return collector.m_arrFiles;
}

TEST_P(SinkNotices, AnOpenFailureComesWithItsErrnoAndItsRowUnchanged)
{
    TempDir dir;
    dir.WriteFile("a.txt", "foo\n");
    ASSERT_EQ(symlink("nowhere", (dir / "gone.txt").c_str()), 0);
    // Opening a FIFO for reading normally waits for a writer, so a search must turn it away
    // without getting stuck.
    ASSERT_EQ(mkfifo((dir / "fifo.txt").c_str(), 0644), 0);
    NoticeSink sink;
    ASSERT_TRUE(GetParam().run(SearchRequest{"foo", dir.Path(), "*", false, false}, sink, {}));
    test::RecordingSink plain;
    // RunSearch with an ordinary sink gives the rows that the runner under test must match.
    RunSearch(SearchRequest{"foo", dir.Path(), "*", false, false}, plain);
    EXPECT_EQ(sink.rows, plain.rows);
    EXPECT_EQ(sink.firstFieldLengths, plain.firstFieldLengths);
    std::vector<std::string> expected;
    // Each of the three files gives one row, a match or a failure, so this count is also the
    // file's place in the walk.
    std::size_t rows = 0;
    for (const std::string& path : Collected(dir)) {
        ++rows;
        if (path.ends_with("gone.txt"))
            expected.push_back(path + " " + std::to_string(ENOENT) + " after " + std::to_string(rows));
        else if (path.ends_with("fifo.txt"))
            expected.push_back(path + " 0 after " + std::to_string(rows));  // no regular file: no errno
    }
    EXPECT_EQ(sink.notices, expected);
}

TEST_P(SinkNotices, TheSinksOwnFileIsPassedOverInItsPlace)
{
    TempDir dir;
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"})
        dir.WriteFile(name, std::string("foo ") + name + "\n");
    const std::vector<std::string> files = Collected(dir);
    struct stat st {};
    // The file is identified by device and inode, not by path. Being third of four in walk order,
    // it has rows on both sides of it.
    ASSERT_EQ(stat(files[2].c_str(), &st), 0);
    SearchSettings settings;
    settings.sinkFiles = {FileIdentity(st.st_dev, st.st_ino)};
    NoticeSink sink;
    ASSERT_TRUE(GetParam().run(SearchRequest{"foo", dir.Path(), "*", false, false}, sink, settings));
    ASSERT_EQ(sink.rows.size(), 3u);
    // Index 2 is left out: rows 0, 1 and 2 belong to files 0, 1 and 3.
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(sink.rows[i].starts_with(files[i < 2 ? i : i + 1])) << sink.rows[i];
    EXPECT_EQ(sink.notices, std::vector<std::string>{files[2] + " skipped after 2"});
}

TEST_P(SinkNotices, FirstMatchOnlyKeepsEachFilesFirstRowAndReadsNoFurther)
{
    TempDir dir;
    std::string big;
    // Every line matches, the first one included, so nothing beyond the first read is needed for
    // this file's row.
    while (big.size() < (4 << 20))
        big += "foo and more\n";
    dir.WriteFile("big.txt", big);
    // The match lies behind 1 MiB without one, so the search must get that far; the second match
    // must give no row.
    dir.WriteFile("late.txt", std::string(1 << 20, 'x') + "\nfoo 1\nfoo 2\n");
    dir.WriteFile("none.txt", "bar\n");
    std::mutex mutex;
    std::map<std::string, int> reads;
    SearchSettings settings;
    settings.firstMatchOnly = true;
    settings.readHook = [&](std::string_view path, std::uint64_t) {
        // The lock keeps the counts right if the hook is called from several threads at once.
        const std::lock_guard lock(mutex);
        ++reads[std::string(path)];
    };
    test::RecordingSink sink;
    ASSERT_TRUE(GetParam().run(SearchRequest{"foo", dir.Path(), "*", false, false}, sink, settings));
    test::RecordingSink all;
    RunSearch(SearchRequest{"foo", dir.Path(), "*", false, false}, all);
    std::vector<std::string> firsts;
    std::string last;
    // A file's rows stand together, so the first row after a change of path is that file's first
    // match.
    for (const std::string& row : all.rows) {
        const std::string path = row.substr(0, row.find(FIELD_SEPARATOR));
        if (path != last)
            firsts.push_back(row);
        last = path;
    }
    EXPECT_EQ(sink.rows, firsts);
    // Indexing the map gives 0 for a path it does not hold, so this also fails if the hook was not
    // called for big.txt.
    EXPECT_EQ(reads[dir / "big.txt"], 1) << "the file was read on after its first match";
}

INSTANTIATE_TEST_SUITE_P(EveryRunner, SinkNotices, ::testing::ValuesIn(test::SEARCH_RUNNERS),
                         [](const ::testing::TestParamInfo<test::SearchRunner>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pelkin
