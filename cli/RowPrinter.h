#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "cli/ErrorReport.h"
#include "cli/FindOptions.h"
#include "cli/MatchMarker.h"
#include "cli/OutputBuffer.h"
#include "search/RowLayout.h"
#include "search/RowSink.h"

namespace pelkin {

// Prints the rows of a search run in one of the forms of FindOptions::Form:
// - Rows: each row text as made followed by one NUL byte, open-failure rows included;
// - Lines: a match row as PATH:LINE:TEXT ending in one line feed (the text's own, or
//   one added);
// - Counts: PATH:N once a file's N match rows have come;
// - Files: the PATH of each file's first match row.
// Except with Rows, a file that could not be opened is told to `errors`, in its place,
// as "PATH: could not open (REASON)"; in every form a file passed over because it is
// the output is told as "PATH: input file is also the output". Any other row (one
// that is not a match row) prints as its text and a line feed in Lines, and not at
// all in Counts and Files. Separator bytes in a path or a line print as they are.
// With a marker, paths, line numbers and the marker's matches are coloured as
// ripgrep colours them by default (not in Rows).
class RowPrinter : public RowSink, public RowLayout {
public:
    RowPrinter(OutputBuffer& out, ErrorReport& errors, FindOptions::Form form, MatchMarker* marker = nullptr);

    // A row whose path's end is not known: the number is taken to be the first
    // field of digits alone.
    void AddRow(std::string_view rowText) override;
    // A row whose path is exactly its first `firstFieldLength` bytes; the number
    // is the field after it. A row that is all path prints as it is.
    void AddFileRow(std::string_view rowText, std::size_t firstFieldLength) override;
    void AddOpenFailedRow(std::string_view rowText, std::string_view path, int error) override;
    void SkipSinkFile(std::string_view path) override;
    // Writes out the rows held, so that they show before the search goes on.
    void Idle() override;

    // The printed form of a match row in Rows and in Lines without colour, laid out
    // by the workers of a parallel search (and here for every row): the caller's
    // thread then only copies those bytes into the output. Other rows and forms:
    // false, and they are printed in their turn as they come.
    bool LayOut(std::string_view rowText, std::size_t firstFieldLength, bool sameFile,
                std::string& out) const override;
    void AddLaidOut(std::string_view laidOut, std::size_t rows) override;

    // Prints what is held back (the count of the last file); once the run has ended.
    void Finish();

    // Match rows that came (printed, counted or listed).
    std::size_t MatchCount() const { return m_nMatches; }

private:
    // Prints a row whose path ends at `pathEnd` (npos: it is no match row).
    void Print(std::string_view rowText, std::size_t pathEnd);
    // Print for every form but plain lines.
    void PrintOther(std::string_view rowText, std::size_t first);
    void PrintMarkedLine(std::string_view path, std::string_view number, std::string_view text);
    void PrintPath(std::string_view path);
    // A match row of `path` in Counts or Files.
    void CountRow(std::string_view path);
    // Prints the count held back, if any, and holds none.
    void EndFile();
    void Tell(std::string_view path, std::string_view what);

    OutputBuffer& m_out;
    ErrorReport& m_errors;
    FindOptions::Form m_form;
    MatchMarker* m_pMarker;
    const bool m_bPlainLines;   // Lines without colour: the default, printed first
    std::size_t m_nMatches = 0;
    std::string m_strFile;      // Counts and Files: the file whose rows are coming
    bool m_bInFile = false;     // whether m_strFile holds one
    std::size_t m_nFileRows = 0;
};

}  // namespace pelkin
