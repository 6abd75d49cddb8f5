// CLineReader, and RunSearch at every vector width this machine runs, on random
// file contents against the plain reference reading. Input: one flag byte (bit 0
// match case, bit 1 whole word, bit 2 an odd reader buffer size), one byte giving
// the find text's length (1..16) and the buffer size, the find text, then the
// file's bytes.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "search/LineReader.h"
#include "search/SearchRun.h"
#include "search/Vectorization.h"
#include "tests/fuzz/FuzzReport.h"
#include "tests/reference/ReferenceReading.h"
#include "tests/support/RecordingSink.h"
#include "tests/support/TempDir.h"

namespace {

// The pieces CLineReader gives, each as the search sees it (up to its first NUL)
// and prefixed with its number.
std::vector<std::string> ReaderPieces(const std::string& path, int bufferSize)
{
    std::vector<std::string> pieces;
    pelkin::CLineReader reader;
    if (!reader.Open(path.c_str()))
        return {"cannot open"};
    std::vector<char> buffer(static_cast<size_t>(bufferSize));
    while (int number = reader.ReadLine(buffer.data(), bufferSize))
        pieces.push_back(std::to_string(number) + ":" + std::string(buffer.data()));
    return pieces;
}

std::vector<std::string> ReferencePieces(std::string_view content, int bufferSize)
{
    std::vector<std::string> pieces;
    auto lines = pelkin::reference::ReferenceLines(content, static_cast<size_t>(bufferSize - 1));
    for (size_t k = 0; k < lines.size(); ++k)
        pieces.push_back(std::to_string(k + 1) + ":" + lines[k]);
    return pieces;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One folder holding one file, reused by every input of the process.
    static const pelkin::test::TempDir scratch;
    static const std::string path = scratch / "f";
    if (size < 3)
        return 0;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    bool matchCase = (data[0] & 1) != 0;
    bool wholeWord = (data[0] & 2) != 0;
    size_t findLength = std::min<size_t>(data[1] % 16 + 1, size - 2);
    std::string findText(input.substr(2, findLength));
    findText.erase(std::remove(findText.begin(), findText.end(), '\0'), findText.end());
    if (findText.empty())
        return 0;
    std::string_view content = input.substr(2 + findLength);

    scratch.WriteFile("f", content);
    int bufferSize = (data[0] & 4) != 0 ? 2 + data[1] * 9 : pelkin::LINE_BUFFER_SIZE;
    std::vector<std::string> gotPieces = ReaderPieces(path, bufferSize);
    std::vector<std::string> wantPieces = ReferencePieces(content, bufferSize);
    if (gotPieces != wantPieces) {
        pelkin::fuzz::ReportMismatch("pieces of size " + std::to_string(bufferSize) + " of \"" +
                                         std::string(content) + "\"",
                                     gotPieces, wantPieces);
    }

    pelkin::SearchRequest request{findText, scratch.Path(), "*", matchCase, wholeWord};
    pelkin::reference::ReferenceQuery query{findText, matchCase, wholeWord};
    std::vector<std::string> want = pelkin::reference::ReferenceFileRows(path, content, query);
    for (pelkin::VectorWidth width : pelkin::RunnableVectorWidths()) {
        pelkin::test::RecordingSink sink;
        pelkin::SearchSettings settings;
        settings.vectorWidth = width;
        pelkin::RunSearch(request, sink, settings);
        if (sink.rows != want) {
            pelkin::fuzz::ReportMismatch("find \"" + findText + "\" matchCase " + std::to_string(matchCase) +
                                             " wholeWord " + std::to_string(wholeWord) + " width " +
                                             pelkin::VectorWidthName(width) + " in \"" + std::string(content) + "\"",
                                         sink.rows, want);
        }
    }
    return 0;
}
