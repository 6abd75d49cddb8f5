// Files that change while they are read: one that shrinks ends quietly with
// the pieces read so far, one that grows is read to the size it had when it
// was opened, one that is deleted is read to its end. Changes are made from
// the reader's own read hook, so the timing is exact.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "search/LineReader.h"
#include "tests/reference/ReferenceReading.h"
#include "tests/hostile/HostileFixture.h"
#include "tests/hostile/TreeBuilder.h"

namespace pelkin::hostile {
namespace {

// Numbered lines, more than one read of the reader's buffer.
std::string ManyLines(int count)
{
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += "line " + std::to_string(i) + " needle\n";
    return text;
}

std::vector<std::string> PiecesOf(const std::string& content)
{
    return reference::CutPieces(reference::TranslateTextMode(content));
}

class ChangingFileTest : public HostileTest {
protected:
    // Reads path to its end with hook run before each read; gives every piece.
    std::vector<std::string> ReadAll(const std::string& path, TextFile::ReadHook hook)
    {
        CLineReader reader;
        EXPECT_TRUE(reader.Open(path.c_str()));
        reader.SetReadHook(std::move(hook));
        std::vector<std::string> pieces;
        char buffer[LINE_BUFFER_SIZE];
        while (int number = reader.ReadLine(buffer, LINE_BUFFER_SIZE)) {
            EXPECT_EQ(number, static_cast<int>(pieces.size()) + 1);
            pieces.emplace_back(buffer);
            if (pieces.size() > 1000000)
                break;  // a reader that never ends
        }
        return pieces;
    }
};

TEST_F(ChangingFileTest, FileThatShrinksWhileReadEndsWithThePiecesReadSoFar)
{
    const std::string content = ManyLines(50000);
    const std::string path = InRoot("shrinks.txt");
    WriteFile(path, content);
    std::uint64_t readBeforeCut = 0;

    auto pieces = ReadAll(path, [&](std::uint64_t offset) {
        if (offset > 0 && readBeforeCut == 0) {
            readBeforeCut = offset;
            EXPECT_EQ(truncate(path.c_str(), 10), 0);
        }
    });

    ASSERT_GT(readBeforeCut, 0u) << "the reader read the file in one go";
    EXPECT_EQ(pieces, PiecesOf(content.substr(0, readBeforeCut)));
}

TEST_F(ChangingFileTest, FileThatGrowsWhileReadIsReadToItsSizeWhenOpened)
{
    const std::string content = ManyLines(50000);
    const std::string path = InRoot("grows.txt");
    WriteFile(path, content);
    int appended = 0;

    auto pieces = ReadAll(path, [&](std::uint64_t) {
        int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        std::string more = ManyLines(1000);
        appended += static_cast<int>(write(fd, more.data(), more.size()) > 0);
        close(fd);
    });

    EXPECT_GT(appended, 1);
    EXPECT_EQ(pieces, PiecesOf(content));
}

TEST_F(ChangingFileTest, FileDeletedWhileReadIsReadToItsEnd)
{
    const std::string content = ManyLines(50000);
    const std::string path = InRoot("deleted.txt");
    WriteFile(path, content);

    auto pieces = ReadAll(path, [&](std::uint64_t offset) {
        if (offset > 0)
            unlink(path.c_str());
    });

    EXPECT_EQ(pieces, PiecesOf(content));
}

TEST_F(ChangingFileTest, FileReplacedByALongerOneWhileReadKeepsTheOpenedFile)
{
    const std::string content = ManyLines(50000);
    const std::string path = InRoot("replaced.txt");
    WriteFile(path, content);
    bool replaced = false;

    auto pieces = ReadAll(path, [&](std::uint64_t offset) {
        if (offset > 0 && !replaced) {
            replaced = true;
            WriteFile(path + ".new", ManyLines(200000));
            rename((path + ".new").c_str(), path.c_str());
        }
    });

    EXPECT_TRUE(replaced);
    EXPECT_EQ(pieces, PiecesOf(content));
}

}  // namespace
}  // namespace pelkin::hostile
