// CLineReader and RunSearch on random file contents against the plain
// reference reading. Input: one flag byte (bit 0 match case, bit 1 whole word,
// bit 2 an odd reader buffer size), one byte giving the find text's length
// (1..16) and the buffer size, the find text, then the file's bytes.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "search/LineReader.h"
#include "search/SearchRun.h"
#include "tests/fuzz/FuzzReport.h"
#include "tests/reference/ReferenceReading.h"

namespace {

// One folder holding one file, reused by every input of the process.
class ScratchFile {
public:
    ScratchFile()
    {
        char name[] = "/tmp/pelkin-fuzz-XXXXXX";
        if (mkdtemp(name) == nullptr)
            std::abort();
        m_strFolder = name;
        m_strPath = m_strFolder + "/f";
    }
    ~ScratchFile()
    {
        unlink(m_strPath.c_str());
        rmdir(m_strFolder.c_str());
    }
    void Write(std::string_view bytes) const
    {
        int fd = open(m_strPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            std::abort();
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0)
                std::abort();
            done += static_cast<size_t>(n);
        }
        close(fd);
    }
    const std::string& Folder() const { return m_strFolder; }
    const std::string& Path() const { return m_strPath; }

private:
    std::string m_strFolder;
    std::string m_strPath;
};

class CollectingSink : public pelkin::RowSink {
public:
    void AddRow(std::string_view rowText) override { m_arrRows.emplace_back(rowText); }
    std::vector<std::string> m_arrRows;
};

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
    auto cut = pelkin::reference::CutPieces(pelkin::reference::TranslateTextMode(content),
                                            static_cast<size_t>(bufferSize - 1));
    for (size_t k = 0; k < cut.size(); ++k)
        pieces.push_back(std::to_string(k + 1) + ":" + cut[k].substr(0, cut[k].find('\0')));
    return pieces;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ScratchFile scratch;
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

    scratch.Write(content);
    int bufferSize = (data[0] & 4) != 0 ? 2 + data[1] * 9 : pelkin::LINE_BUFFER_SIZE;
    std::vector<std::string> gotPieces = ReaderPieces(scratch.Path(), bufferSize);
    std::vector<std::string> wantPieces = ReferencePieces(content, bufferSize);
    if (gotPieces != wantPieces) {
        pelkin::fuzz::ReportMismatch("pieces of size " + std::to_string(bufferSize) + " of \"" +
                                         std::string(content) + "\"",
                                     gotPieces, wantPieces);
    }

    pelkin::SearchRequest request{findText, scratch.Folder(), "*", matchCase, wholeWord};
    CollectingSink sink;
    pelkin::RunSearch(request, sink);

    pelkin::reference::ReferenceQuery query{findText, matchCase, wholeWord};
    std::vector<std::string> want = pelkin::reference::ReferenceFileRows(scratch.Path(), content, query);
    if (sink.m_arrRows != want) {
        pelkin::fuzz::ReportMismatch("find \"" + findText + "\" matchCase " + std::to_string(matchCase) +
                                         " wholeWord " + std::to_string(wholeWord) + " in \"" +
                                         std::string(content) + "\"",
                                     sink.m_arrRows, want);
    }
    return 0;
}
