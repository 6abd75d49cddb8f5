#include "search/FileSearcher.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <initializer_list>

#include "search/ScanPlan.h"
#include "search/UnlistedEntry.h"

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

// Without an anchor (a find text holding CR, LF or 0x1A) every piece is tested.
ScanPlan PlanFor(const SearchRequest& request)
{
    return MakeScanPlan(request.findText, request.matchCase).value_or(ScanPlan{});
}

}  // namespace

FileSearcher::FileSearcher(const SearchRequest& request, const SearchSettings& settings, const std::atomic<bool>* stop)
    : m_matcher(request.findText, request.matchCase, request.wholeWord),
      m_scanner(PlanFor(request), *this, settings.vectorWidth),
      m_readHook(settings.readHook),
      m_pStop(stop),
      m_sinkFiles(settings.sinkFiles),
      m_nMaxRows(settings.firstMatchOnly && settings.maxMatchRows != 0 ? 1 : settings.maxMatchRows),
      m_bInvert(settings.invertMatch),
      m_bLineNumbers(settings.lineNumbers),
      m_nBefore(std::max(settings.contextBefore, 0)),
      m_nAfter(std::max(settings.contextAfter, 0)),
      m_bTellUnmatched(settings.tellUnmatched)
{
    // Inverted matching tests every piece; context needs the pieces around matches too.
    m_scanner.SetEveryPiece(m_bInvert);
    if (!m_bInvert)
        m_scanner.SetContext(m_nBefore, m_nAfter);
    m_file.SetReadHook([this](std::uint64_t offset) {
        if (*m_pBeforeRead)
            (*m_pBeforeRead)();
        if (m_readHook)
            m_readHook(m_path, offset);
    });
}

FileSearcher::~FileSearcher() = default;

bool FileSearcher::Matches(std::string_view line)
{
    return m_matcher.Matches(line) != m_bInvert;
}

void FileSearcher::OnMatch(std::int64_t number, std::string_view line)
{
    OnMatchInLine(number, number, line);
}

void FileSearcher::OnMatchInLine(std::int64_t number, std::int64_t lineNumber, std::string_view line)
{
    if (m_bDone)
        return;  // the rest of the block read when the last row came
    if (m_nRows == m_nMaxRows) {
        // Past the last match row, a match is context like any other piece, as in grep.
        OnContextAfter(number, lineNumber, line);
        return;
    }
    if (HasContext())
        HandBefore(number);
    HandRow(false, number, lineNumber, line);
    ++m_nRows;
    m_nAfterLeft = m_nAfter;
    m_bDone = m_nRows == m_nMaxRows && m_nAfterLeft == 0;
}

void FileSearcher::OnOtherPiece(std::int64_t number, std::int64_t lineNumber, std::string_view line)
{
    if (m_bDone || !HasContext())
        return;
    if (m_nAfterLeft > 0) {
        OnContextAfter(number, lineNumber, line);
        return;
    }
    if (m_nBefore > 0)
        Hold(number, lineNumber, line);
}

void FileSearcher::OnContextAfter(std::int64_t number, std::int64_t lineNumber, std::string_view line)
{
    if (m_nAfterLeft == 0) {
        m_bDone = true;
        return;
    }
    if (m_nLastShown != number - 1)
        m_pSink->AddContextBreak();  // a piece between them was no piece the file held
    HandRow(true, number, lineNumber, line);
    --m_nAfterLeft;
    m_bDone = m_nRows == m_nMaxRows && m_nAfterLeft == 0;
}

void FileSearcher::Hold(std::int64_t number, std::int64_t lineNumber, std::string_view line)
{
    if (static_cast<int>(m_before.size()) == m_nBefore) {
        m_spare.push_back(std::move(m_before.front().text));
        m_before.pop_front();
    }
    HeldPiece piece{number, lineNumber, {}};
    if (!m_spare.empty()) {
        piece.text = std::move(m_spare.back());
        m_spare.pop_back();
    }
    piece.text.assign(line);
    m_before.push_back(std::move(piece));
}

void FileSearcher::HandBefore(std::int64_t number)
{
    const std::int64_t first = m_before.empty() ? number : m_before.front().number;
    if (m_nLastShown != 0 && first != m_nLastShown + 1)
        m_pSink->AddContextBreak();
    for (HeldPiece& piece : m_before) {
        HandRow(true, piece.number, piece.lineNumber, piece.text);
        m_spare.push_back(std::move(piece.text));
    }
    m_before.clear();
}

void FileSearcher::HandRow(bool context, std::int64_t number, std::int64_t lineNumber, std::string_view line)
{
    char digits[24];
    const auto converted = std::to_chars(digits, digits + sizeof digits, m_bLineNumbers ? lineNumber : number);
    const std::string_view path = m_path;
    FormatRow(m_strRow, ROW_FORMAT, {path, std::string_view(digits, static_cast<std::size_t>(converted.ptr - digits)), line});
    m_nLastShown = number;
    if (context)
        m_pSink->AddContextRow(m_strRow, path.size());
    else
        m_pSink->AddFileRow(m_strRow, path.size());  // the path may hold separators too
}

void FileSearcher::AddOpenFailedRow(std::string_view path, int error, RowSink& sink)
{
    FormatRow(m_strRow, OPEN_FAILED_FORMAT, {path});
    sink.AddOpenFailedRow(m_strRow, std::string_view(m_strRow).substr(m_strRow.size() - path.size()), error);
}

bool FileSearcher::IsSinkFile(const FileIdentity& file) const
{
    return std::find(m_sinkFiles.begin(), m_sinkFiles.end(), file) != m_sinkFiles.end();
}

FileSearcher::Outcome FileSearcher::Search(std::string_view path, bool knownNotRegular, RowSink& sink, bool mayLeave,
                                             const std::function<void()>& beforeRead)
{
    if (knownNotRegular) {
        if (const auto unlisted = ParseUnlistedEntry(path)) {
            sink.AddUnlistedFolder(unlisted->first, unlisted->second);
            return Outcome::Searched;
        }
    }
    if (knownNotRegular || !m_file.Open(path.data(), m_folder)) {
        const int error = knownNotRegular ? 0 : m_file.OpenError();
        if (mayLeave && (error == EMFILE || error == ENFILE))
            return Outcome::Left;
        AddOpenFailedRow(path, error, sink);
        return Outcome::Searched;
    }
    if (IsSinkFile(m_file.Identity())) {
        m_file.Close();
        if (mayLeave)
            return Outcome::Left;
        sink.SkipSinkFile(path);
        return Outcome::Searched;
    }
    m_path = path;
    m_pSink = &sink;
    m_pBeforeRead = &beforeRead;
    m_bDone = m_nMaxRows == 0;
    m_nRows = 0;
    m_nLastShown = 0;
    m_nAfterLeft = 0;
    for (HeldPiece& piece : m_before)
        m_spare.push_back(std::move(piece.text));
    m_before.clear();
    m_scanner.Begin();
    while (!Stopped() && !m_bDone) {
        sink.Between();
        const bool endedShort = m_file.EndedShort();
        const std::size_t got = m_file.Read(m_scanner.Space(), BlockScanner::READ_SIZE);
        if (got == 0) {
            if (m_scanner.Held() > 0 && CutBelowTheReading(endedShort))
                m_scanner.EndWithoutHeld();
            break;
        }
        if (m_scanner.Held() > 0 && endedShort && !HeldStillThere(got)) {
            m_scanner.EndWithoutHeld();
            break;
        }
        if (!m_scanner.Commit(got, m_file.ReadToSize()))
            break;
    }
    if (!Stopped())
        m_scanner.End();
    m_file.Close();
    if (m_bTellUnmatched && m_nRows == 0 && !Stopped())
        sink.AddUnmatchedFile(path);
    return Outcome::Searched;
}

// The reading has found the end of the file before its size when opened. When the
// read before brought all it asked for, the file then went on beyond it: the line
// held was cut off by a truncation and was never a last line of the file. When that
// read came back short, the file ended there as it stood: its last line is a final
// piece the file held. A read error keeps what was read too, as does a generated
// file (it reports no size, and its reads are short by nature).
bool FileSearcher::CutBelowTheReading(bool endedShort) const
{
    return m_file.Sized() && !m_file.Failed() && !endedShort;
}

// Generated files (no size) are not read twice: reading one again gives it anew.
bool FileSearcher::StillHeld(std::string_view bytes, std::size_t bytesAfter)
{
    if (!m_file.Sized())
        return true;
    return m_file.StillHolds(bytes.data(), bytes.size(), m_file.Offset() - bytesAfter - bytes.size());
}

// The read before ended short, in the middle of a line, and the file has grown since:
// the line's start, held from that read, and the bytes just read make one line only
// when the file still holds that start (it was appended to, not written anew).
bool FileSearcher::HeldStillThere(std::size_t got)
{
    if (!m_file.Sized())
        return true;
    const std::size_t held = m_scanner.Held();
    return m_file.StillHolds(m_scanner.HeldBytes(), held, m_file.Offset() - got - held);
}

}  // namespace pelkin
