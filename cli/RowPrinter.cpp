/*
 * Turns the rows of a search into output bytes appended to an OutputBuffer, and sends word of
 * files and folders that could not be read to an ErrorReport. A row arrives with the length of its
 * path or without it; the separators after the path and the number then cut it into fields. Rows
 * that LayOut accepts are appended whole, while the others go through Print, which handles plain
 * lines itself and leaves the rest to PrintOther. Counts are held back until a row of another
 * file, a message or Finish, so Finish has to come before the buffer's last flush.
 */
#include "cli/RowPrinter.h"

#include <time.h>

#include <algorithm>
#include <cstring>

namespace pelkin {

namespace {

// ripgrep's default colours, in the sequences it writes: the path magenta, the line
// number green, each match bold red; every coloured run ends with a reset.
constexpr std::string_view PATH_COLOR = "\x1b[0m\x1b[35m";
constexpr std::string_view NUMBER_COLOR = "\x1b[0m\x1b[32m";
constexpr std::string_view MATCH_COLOR = "\x1b[0m\x1b[1m\x1b[31m";
constexpr std::string_view RESET = "\x1b[0m";

// Position of the separator that ends a match row's path: the first one followed by
// decimal digits alone and another separator (a path or a line may hold separators
// too); npos when the row has no such field, as an open-failure row has not.
std::size_t PathEnd(std::string_view rowText)
{
    for (std::size_t sep = rowText.find(FIELD_SEPARATOR); sep != std::string_view::npos;
         sep = rowText.find(FIELD_SEPARATOR, sep + 1)) {
        std::size_t digit = sep + 1;
        while (digit < rowText.size() && rowText[digit] >= '0' && rowText[digit] <= '9')
            ++digit;
        // The first test refuses an empty field: two separators in a row do not make a line
        // number.
        if (digit > sep + 1 && digit < rowText.size() && rowText[digit] == FIELD_SEPARATOR)
            return sep;
    }
    return std::string_view::npos;
}

// The reason a file could not be opened: the system's text for its errno.
std::string_view Reason(int error)
{
    // strerror's text may be overwritten by a later call, so the view has to be copied at once, as
    // AddOpenFailedRow does.
    return error == 0 ? "not a regular file" : std::strerror(error);
}

// The monotonic clock in nanoseconds.
std::int64_t Now()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

bool IsDefault(const RowPrinter::Style& style)
{
    // The messages setting is left out because it matters to Tell alone and changes nothing in how
    // a line looks.
    return style.withPath && style.lineNumbers && !style.nullAfterPath && !style.context && style.quietStop == nullptr;
}

}  // namespace

RowPrinter::RowPrinter(OutputBuffer& out, ErrorReport& errors, FindOptions::Form form, MatchMarker* marker)
    : RowPrinter(out, errors, form, marker, Style{})
{
}

// The last initializer reads m_pMarker, so that member must stay declared before m_bPlainLines.
// Rows drops the marker, which keeps colour codes out of the raw row text.
RowPrinter::RowPrinter(OutputBuffer& out, ErrorReport& errors, FindOptions::Form form, MatchMarker* marker,
                       const Style& style)
    : m_out(out),
      m_errors(errors),
      m_form(form),
      m_pMarker(form == FindOptions::Form::Rows ? nullptr : marker),
      m_style(style),
      m_bPlainLines(form == FindOptions::Form::Lines && m_pMarker == nullptr && IsDefault(style))
{
}

void RowPrinter::AddRow(std::string_view rowText)
{
    Print(rowText, PathEnd(rowText));
}

// Changes no member, since workers may call it; the rows are counted in AddLaidOut or AddFileRow
// instead. Each refusal comes before the first append, so on false `out` is as it was and the
// caller can print the row another way.
bool RowPrinter::LayOut(std::string_view rowText, std::size_t firstFieldLength, [[maybe_unused]] bool sameFile,
                        std::string& out) const
{
    const bool laidOut = m_form == FindOptions::Form::Rows || m_bPlainLines;
    if (!laidOut || firstFieldLength >= rowText.size() || rowText[firstFieldLength] != FIELD_SEPARATOR)
        return false;
    const std::size_t second = rowText.find(FIELD_SEPARATOR, firstFieldLength + 1);
    if (second == std::string_view::npos)
        return false;
    // `out` may already hold earlier rows, so positions in the row are shifted by its old size.
    // With path "a.c" and number 12, firstFieldLength is 3 and second is 6, and bytes start + 3
    // and start + 6 become colons.
    const std::size_t start = out.size();
    out.append(rowText);
    if (m_form == FindOptions::Form::Rows) {
        out += '\0';
        return true;
    }
    // PATH:LINE:TEXT, the text ending in one line feed.
    out[start + firstFieldLength] = ':';
    out[start + second] = ':';
    // With an empty text the last byte is the colon just written, so the line feed is still added.
    if (out.back() != '\n')
        out += '\n';
    return true;
}

void RowPrinter::AddLaidOut(std::string_view laidOut, std::size_t rows)
{
    m_nMatches += rows;
    m_out.Append(laidOut);
}

void RowPrinter::AddFileRow(std::string_view rowText, std::size_t firstFieldLength)
{
    // Lays the row out directly in the output block, which saves a copy; Appended must follow so
    // that a full block is written out.
    if (LayOut(rowText, firstFieldLength, false, m_out.Pending())) {
        ++m_nMatches;
        m_out.Appended();
        return;
    }
    const bool endsAtSeparator = firstFieldLength < rowText.size() && rowText[firstFieldLength] == FIELD_SEPARATOR;
    if (!endsAtSeparator && firstFieldLength != rowText.size()) {
        AddRow(rowText);  // not a length this row can have
        return;
    }
    Print(rowText, endsAtSeparator ? firstFieldLength : std::string_view::npos);
}

void RowPrinter::AddOpenFailedRow(std::string_view rowText, std::string_view path, int error)
{
    if (m_form == FindOptions::Form::Rows) {
        m_out.Append(rowText);
        m_out.Append('\0');
        return;
    }
    std::string what = "could not open (";
    what += Reason(error);
    what += ')';
    Tell(path, what);
}

void RowPrinter::SkipSinkFile(std::string_view path)
{
    Tell(path, "input file is also the output");
}

void RowPrinter::Idle()
{
    m_out.Flush();
}

void RowPrinter::Between()
{
    // The clock is not read when nothing is held.
    if (!m_bClocked || m_out.Pending().empty())
        return;
    const std::int64_t now = Now();
    // After a write at 10 ms, a call at 12 ms leaves the rows held and one at 14 ms writes them.
    // No timer runs here: held rows wait for the next call, for Idle or for a full block.
    if (m_nLastWrite != 0 && now - m_nLastWrite < CLOCK_NS)
        return;
    m_out.Flush();
    m_nLastWrite = now;
}

// Context rows are not added to the match count, and the '-' also tells PrintText to mark nothing.
void RowPrinter::AddContextRow(std::string_view rowText, std::size_t firstFieldLength)
{
    const std::size_t second = firstFieldLength < rowText.size() ? rowText.find(FIELD_SEPARATOR, firstFieldLength + 1)
                                                                  : std::string_view::npos;
    if (m_style.quietStop != nullptr || m_form != FindOptions::Form::Lines || second == std::string_view::npos)
        return;
    PrintLine(rowText.substr(0, firstFieldLength), rowText.substr(firstFieldLength + 1, second - firstFieldLength - 1),
              rowText.substr(second + 1), '-');
}

void RowPrinter::AddContextBreak()
{
    // Only noted here; the "--" is printed when another row follows, so none trails after the last
    // group.
    m_bBreak = true;
}

void RowPrinter::AddUnmatchedFile(std::string_view path)
{
    if (m_form != FindOptions::Form::FilesWithout || m_style.quietStop != nullptr)
        return;
    PrintPath(path);
    PrintPathEnd('\n');
}

void RowPrinter::AddUnlistedFolder(std::string_view path, int error)
{
    std::string what = "could not list (";
    what += std::strerror(error);
    what += ')';
    Tell(path, what);
}

void RowPrinter::Finish()
{
    EndFile();
}

// Plain lines, the default, take the shortest way: the output's speed is mostly here.
void RowPrinter::Print(std::string_view rowText, std::size_t pathEnd)
{
    const std::size_t first = pathEnd;
    if (!m_bPlainLines) {
        PrintOther(rowText, first);
        return;
    }
    // A match row has a separator after the path and one after the line number.
    const std::size_t second = first == std::string_view::npos ? first : rowText.find(FIELD_SEPARATOR, first + 1);
    if (second == std::string_view::npos) {
        m_out.Append(rowText);
        m_out.Append('\n');
        return;
    }
    ++m_nMatches;
    m_out.Append(rowText.substr(0, first));
    m_out.Append(':');
    m_out.Append(rowText.substr(first + 1, second - first - 1));
    m_out.Append(':');
    const std::string_view text = rowText.substr(second + 1);
    m_out.Append(text);
    if (text.empty() || text.back() != '\n')
        m_out.Append('\n');
}

void RowPrinter::PrintOther(std::string_view rowText, std::size_t first)
{
    // Comes before the quiet test, because the style does not apply to Rows.
    if (m_form == FindOptions::Form::Rows) {
        m_nMatches += first != std::string_view::npos;
        m_out.Append(rowText);
        m_out.Append('\0');
        return;
    }
    const std::size_t second = first == std::string_view::npos ? first : rowText.find(FIELD_SEPARATOR, first + 1);
    if (second != std::string_view::npos) {
        // Counted before the quiet return, so that MatchCount shows a match even though nothing is
        // printed.
        ++m_nMatches;
        if (m_style.quietStop != nullptr) {
            *m_style.quietStop = true;
            return;
        }
    }
    switch (m_form) {
    case FindOptions::Form::Rows:
    case FindOptions::Form::FilesWithout:
        return;
    case FindOptions::Form::Counts:
    case FindOptions::Form::Files:
        if (second != std::string_view::npos)
            CountRow(rowText.substr(0, first));
        return;
    case FindOptions::Form::Lines:
        break;
    }
    if (second == std::string_view::npos) {
        if (m_style.quietStop == nullptr) {
            m_out.Append(rowText);
            m_out.Append('\n');
        }
        return;
    }
    PrintLine(rowText.substr(0, first), rowText.substr(first + 1, second - first - 1), rowText.substr(second + 1), ':');
}

void RowPrinter::BeforeGroupRow(std::string_view path)
{
    // A new file starts a new group even without a break, and nothing precedes the very first row.
    if (m_bPrinted && (m_bBreak || path != m_strLastPath))
        m_out.Append("--\n");
    m_bBreak = false;
    m_bPrinted = true;
    m_strLastPath.assign(path);
}

void RowPrinter::PrintLine(std::string_view path, std::string_view number, std::string_view text, char separator)
{
    if (m_style.context)
        BeforeGroupRow(path);
    if (m_style.withPath) {
        PrintPath(path);
        PrintPathEnd(separator);
    }
    if (m_style.lineNumbers) {
        if (m_pMarker != nullptr)
            m_out.Append(NUMBER_COLOR);
        m_out.Append(number);
        if (m_pMarker != nullptr)
            m_out.Append(RESET);
        m_out.Append(separator);
    }
    PrintText(text, separator == ':');
}

void RowPrinter::PrintText(std::string_view text, bool marked)
{
    // The line feed stays outside every mark.
    const std::string_view body = !text.empty() && text.back() == '\n' ? text.substr(0, text.size() - 1) : text;
    std::size_t done = 0;
    if (m_pMarker != nullptr && marked) {
        for (const MatchMarker::Span& span : m_pMarker->Find(text)) {
            // The marker sees the text with its line feed, so spans are cut to the body: in "ab"
            // plus a line feed, span [1, 3) becomes [1, 2), and a span of the line feed alone is
            // skipped.
            const std::size_t end = std::min(span.end, body.size());
            if (span.begin >= end)
                continue;
            // Relies on spans that run left to right without overlap; otherwise this unsigned
            // length would wrap.
            m_out.Append(body.substr(done, span.begin - done));
            m_out.Append(MATCH_COLOR);
            m_out.Append(body.substr(span.begin, end - span.begin));
            m_out.Append(RESET);
            done = end;
        }
    }
    m_out.Append(body.substr(done));
    m_out.Append('\n');
}

void RowPrinter::PrintPathEnd(char separator)
{
    m_out.Append(m_style.nullAfterPath ? '\0' : separator);
}

void RowPrinter::PrintPath(std::string_view path)
{
    if (m_pMarker == nullptr) {
        m_out.Append(path);
        return;
    }
    m_out.Append(PATH_COLOR);
    m_out.Append(path);
    m_out.Append(RESET);
}

void RowPrinter::CountRow(std::string_view path)
{
    // Expects a file's rows to come together: rows of A, A, B, A give A 2, B 1 and A 1.
    if (m_bInFile && path == m_strFile) {
        ++m_nFileRows;
        return;
    }
    EndFile();
    m_strFile.assign(path);
    m_bInFile = true;
    m_nFileRows = 1;
    if (m_form == FindOptions::Form::Files) {
        PrintPath(path);
        PrintPathEnd('\n');
    }
}

void RowPrinter::EndFile()
{
    if (m_bInFile && m_form == FindOptions::Form::Counts) {
        if (m_style.withPath) {
            PrintPath(m_strFile);
            PrintPathEnd(':');
        }
        m_out.Append(std::to_string(m_nFileRows));
        m_out.Append('\n');
    }
    // Makes a second call do nothing, so Finish after a message does not repeat the count.
    m_bInFile = false;
}

void RowPrinter::Tell(std::string_view path, std::string_view what)
{
    // Done even when messages are off, so the held count goes into the output ahead of whatever
    // follows.
    EndFile();
    if (!m_style.messages)
        return;
    std::string message(path);
    message += ": ";
    message.append(what);
    m_errors.Say(message);
}

}  // namespace pelkin
