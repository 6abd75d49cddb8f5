#include "search/SearchRun.h"

#include <charconv>
#include <initializer_list>

#include "search/BlockScanner.h"
#include "search/FileCollector.h"
#include "search/LineMatcher.h"
#include "search/ParentFolder.h"
#include "search/PieceHandler.h"
#include "search/ScanPlan.h"
#include "search/TextFile.h"
#include "search/UpToNul.h"

namespace pelkin {

namespace {

// Replaces `row` with `format`, each "%s" or "%d" taking the next argument as bytes.
// Paths and lines are bytes of any kind, so no printf: nothing is cut or interpreted.
void FormatRow(std::string& row, const char* format, std::initializer_list<std::string_view> args)
{
    row.clear();
    const std::string_view* arg = args.begin();
    for (const char* f = format; *f != '\0'; ++f) {
        if (f[0] == '%' && (f[1] == 's' || f[1] == 'd') && arg != args.end()) {
            row.append(*arg++);
            ++f;
        } else {
            row += *f;
        }
    }
}

// Everything one search run shares between its files.
struct RunContext {
    LineMatcher& matcher;
    RowSink& sink;
    std::string& row;   // reused for every row text
    const FileReadHook& readHook;
};

void AddOpenFailedRow(const std::string& path, RunContext& run)
{
    FormatRow(run.row, OPEN_FAILED_FORMAT, {path});
    run.sink.AddFileRow(run.row, run.row.size());
}

void AddMatchRow(const std::string& path, std::int64_t pieceNumber, std::string_view line, RunContext& run)
{
    char number[24];
    const auto converted = std::to_chars(number, number + sizeof number, pieceNumber);
    FormatRow(run.row, ROW_FORMAT, {path, std::string_view(number, static_cast<std::size_t>(converted.ptr - number)), line});
    run.sink.AddFileRow(run.row, path.size());  // the path may hold separators too
}

// Turns the block scanner's findings into rows of the file being searched.
class FileRows : public PieceHandler {
public:
    explicit FileRows(RunContext& run) : m_run(run) {}
    void SetPath(const std::string& path) { m_pPath = &path; }
    bool Matches(std::string_view line) override { return m_run.matcher.Matches(line); }
    void OnMatch(std::int64_t number, std::string_view line) override { AddMatchRow(*m_pPath, number, line, m_run); }

private:
    RunContext& m_run;
    const std::string* m_pPath = nullptr;
};

// Searches one collected file in large blocks, with the same rows as piece by piece.
void SearchFileByBlocks(const std::string& path, bool knownNotRegular, CParentFolder& folder, CBlockScanner& scanner,
                        FileRows& rows, RunContext& run)
{
    TextFile file;
    if (knownNotRegular || !file.Open(path.c_str(), folder)) {
        AddOpenFailedRow(path, run);
        return;
    }
    if (run.readHook)
        file.SetReadHook([&run, &path](std::uint64_t offset) { run.readHook(path, offset); });
    rows.SetPath(path);
    scanner.Begin();
    while (const std::size_t got = file.Read(scanner.Space(), CBlockScanner::READ_SIZE)) {
        if (!scanner.Commit(got, file.ReadToSize()))
            break;
    }
    scanner.End();
}

}  // namespace

bool RunSearch(const SearchRequest& request, RowSink& sink)
{
    return RunSearch(request, sink, SearchSettings{});
}

bool RunSearch(const SearchRequest& request, RowSink& sink, const SearchSettings& settings)
{
    const std::string_view findText = UpToNul(request.findText);
    const std::string_view folder = UpToNul(request.folder);
    const std::string_view pattern = UpToNul(request.pattern);
    if (pattern.empty() || findText.empty() || folder.empty())
        return false;

    CFileCollector collector;
    collector.Collect(std::string(folder), std::string(pattern));

    LineMatcher matcher(findText, request.matchCase, request.wholeWord);
    std::string row;
    RunContext run{matcher, sink, row, settings.readHook};
    // Without an anchor (a find text holding CR, LF or 0x1A) every piece is tested.
    const ScanPlan plan = MakeScanPlan(findText, request.matchCase).value_or(ScanPlan{});
    FileRows rows(run);
    CBlockScanner scanner(plan, rows, settings.vectorWidth);
    CParentFolder parentFolder;
    for (std::size_t i = 0; i < collector.m_arrFiles.size(); ++i)
        SearchFileByBlocks(collector.m_arrFiles[i], collector.m_arrNotRegular[i], parentFolder, scanner, rows, run);
    return true;
}

}  // namespace pelkin
