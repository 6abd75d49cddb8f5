// Contents that could make a reader slow, greedy or wrong: one huge line, a
// huge sparse file, NUL bytes and bytes that are not UTF-8. Rows are exact,
// time is bounded by the child's limit and memory does not grow with the file.
#include <algorithm>
#include <cstdio>

#include "tests/reference/ReferenceReading.h"
#include "tests/hostile/HostileFixture.h"
#include "tests/hostile/RowPacking.h"
#include "tests/hostile/TreeBuilder.h"
#include "tests/support/Escaped.h"
#include "tests/support/ParallelOracle.h"
#include "tests/support/RecordingSink.h"

namespace pelkin::hostile {
namespace {

constexpr long long kPiece = 2047;

// A sink that keeps rows and the largest anonymous resident size seen while
// they arrive, so memory taken for the file's content would show.
class SamplingSink : public test::RecordingSink {
public:
    void AddRow(std::string_view rowText) override
    {
        test::RecordingSink::AddRow(rowText);
        m_nPeakAnonKb = std::max(m_nPeakAnonKb, StatusKilobytes("RssAnon"));
    }
    long m_nPeakAnonKb = 0;
};

struct MemoryFigures {
    long anonBeforeKb = 0;
    long anonPeakKb = 0;
    long hwmGrowthKb = 0;
};

// Runs the search in a child and returns its rows and memory figures (of one
// thread); the child also checks that the parallel search gives the same rows.
std::pair<std::vector<std::string>, MemoryFigures> SearchMeasured(const SearchRequest& request, int timeLimit)
{
    IsolatedOutcome outcome = RunIsolated({.timeLimitSeconds = timeLimit}, [&request] {
        SamplingSink sink;
        ResetPeakResident();
        long before = StatusKilobytes("VmHWM");
        long anonBefore = StatusKilobytes("RssAnon");
        RunSearch(request, sink);
        long hwm = StatusKilobytes("VmHWM");
        char figures[96];
        std::snprintf(figures, sizeof figures, "%ld %ld %ld", anonBefore, sink.m_nPeakAnonKb, hwm - before);
        test::ThrowIfParallelDiffers(request, sink);
        return std::string(figures) + '\n' + PackRows(sink.rows);
    });
    EXPECT_EQ(outcome.end, ChildEnd::Returned) << outcome.description;
    MemoryFigures figures;
    size_t cut = outcome.output.find('\n');
    if (cut == std::string::npos)
        return {};
    std::sscanf(outcome.output.c_str(), "%ld %ld %ld", &figures.anonBeforeKb, &figures.anonPeakKb,
                &figures.hwmGrowthKb);
    return {UnpackRows(std::string_view(outcome.output).substr(cut + 1)), figures};
}

void PrintFigures(const char* what, const MemoryFigures& f)
{
    std::printf("[ figures  ] %s: anonymous memory %ld kB before, %ld kB at most while rows came; "
                "peak resident grew %ld kB\n",
                what, f.anonBeforeKb, f.anonPeakKb, f.hwmGrowthKb);
}

class ContentTest : public HostileTest {};

TEST_F(ContentTest, HugeLineIsDeliveredInPiecesWithBoundedMemory)
{
    // Release: 100 MB; sanitized builds use 8 MB to stay quick.
    const long long size = SanitizedBuild() ? 8LL << 20 : 100LL << 20;
    std::string content(static_cast<size_t>(size), 'x');
    std::vector<long long> pieces;
    for (long long piece = 3; piece * kPiece < size - kPiece; piece += 512) {
        content.replace(static_cast<size_t>(piece * kPiece + 100), 6, "needle");
        pieces.push_back(piece);
    }
    content.back() = '\n';
    std::string path = InRoot("huge.txt");
    WriteFile(path, content);
    std::vector<std::string> expected;
    for (long long piece : pieces)
        expected.push_back(MatchRow(path, static_cast<int>(piece + 1),
                                    content.substr(static_cast<size_t>(piece * kPiece), kPiece)));
    std::string().swap(content);  // the child should not inherit it

    auto [rows, figures] = SearchMeasured(RequestFor("needle"), 120);

    EXPECT_EQ(rows, expected);
    PrintFigures("huge line", figures);
    if (!SanitizedBuild()) {
        EXPECT_LT(figures.anonPeakKb - figures.anonBeforeKb, 64L * 1024) << "memory grows with the line";
    }
}

TEST_F(ContentTest, SparseFileOfTwoGibibytesIsReadToItsEnd)
{
    // The hole is a whole number of pieces, so the tail starts a piece of its own.
    const long long target = SanitizedBuild() ? 64LL << 20 : 2LL << 30;
    const long long holePieces = (target + kPiece - 1) / kPiece;
    const std::string head = "needle head\n";
    const std::string tail = "needle tail\n";
    std::string path = InRoot("sparse.bin");
    MakeSparseFile(path, head, static_cast<long long>(head.size()) + holePieces * kPiece + static_cast<long long>(tail.size()), tail);

    auto [rows, figures] = SearchMeasured(RequestFor("needle"), 300);

    EXPECT_EQ(rows, (std::vector<std::string>{MatchRow(path, 1, head),
                                              MatchRow(path, static_cast<int>(holePieces + 2), tail)}));
    PrintFigures("sparse file", figures);
    if (!SanitizedBuild()) {
        EXPECT_LT(figures.anonPeakKb - figures.anonBeforeKb, 64L * 1024) << "memory grows with the file";
    }
}

struct ContentCase {
    const char* name;
    std::string content;
    std::string findText;
    bool matchCase;
    bool wholeWord;
};

void PrintTo(const ContentCase& c, std::ostream* out)
{
    *out << c.name;
}

class BinaryContentTest : public HostileTest, public ::testing::WithParamInterface<ContentCase> {};

TEST_P(BinaryContentTest, RowsAreThoseOfThePlainReading)
{
    const ContentCase& c = GetParam();
    std::string path = InRoot("data.bin");
    WriteFile(path, c.content);

    IsolatedOutcome outcome = SearchInChild(SearchRequest{c.findText, Root(), "*", c.matchCase, c.wholeWord});

    ASSERT_EQ(outcome.end, ChildEnd::Returned) << outcome.description;
    reference::ReferenceQuery query{c.findText, c.matchCase, c.wholeWord};
    std::vector<std::string> want = reference::ReferenceFileRows(path, c.content, query);
    std::vector<std::string> got = UnpackRows(outcome.output);
    EXPECT_EQ(got, want) << "engine:\n" << test::EscapedRows(got) << "reference:\n" << test::EscapedRows(want);
}

std::string Bytes(const char* data, size_t size)
{
    return std::string(data, size);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BinaryContentTest,
    ::testing::Values(
        ContentCase{"NulBeforeTheText", Bytes("ab\0needle\nneedle\0tail\n", 23), "needle", true, false},
        ContentCase{"OnlyNuls", std::string(5000, '\0'), "needle", true, false},
        ContentCase{"InvalidUtf8AroundTheText", "\xff\xfe needle \xc3\n\x80needle\xed\xa0\x80\n", "needle", true, false},
        ContentCase{"InvalidUtf8AsTheText", "a\xff" "b\n\xc3\xa9\n\xa9\n", "\xa9", true, false},
        ContentCase{"FoldingAcrossInvalidBytes", "\xff\xc3\x89T\xc3\x89\xfe\n\xc3\n", "\xc3\xa9t\xc3\xa9", false, false},
        ContentCase{"WholeWordBetweenInvalidBytes", "\xff needle \xfe\n\xff needle\xfe\n", "NEEDLE", false, true},
        ContentCase{"CrLfAndSubstituteByte", "needle\r\nneedle\r\rneedle\x1aneedle\n", "needle", true, false},
        ContentCase{"CutInsideAMultiByteCharacter", std::string(2046, 'x') + "\xc3\xa9needle\n", "needle", true, false},
        ContentCase{"FieldSeparatorInTheLine", "a\x01needle\x01z\n", "needle", true, false}),
    [](const ::testing::TestParamInfo<ContentCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pelkin::hostile
