#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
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
// ripgrep colours them by default (not in Rows). The style (not in Rows) leaves out
// paths or line numbers, puts a NUL after each path, prints context rows as
// PATH-LINE-TEXT with "--" between groups that do not touch, prints nothing at all
// (quiet), or tells no file or folder that could not be read.
class RowPrinter : public RowSink, public RowLayout {
public:
    struct Style {
        bool withPath = true;
        bool lineNumbers = true;
        bool nullAfterPath = false;
        bool context = false;      // context rows come
        bool messages = true;      // files and folders that cannot be read are told
        // Quiet: nothing is printed, and the first match row sets this (the run then ends).
        std::atomic<bool>* quietStop = nullptr;
    };

    RowPrinter(OutputBuffer& out, ErrorReport& errors, FindOptions::Form form, MatchMarker* marker = nullptr);
    RowPrinter(OutputBuffer& out, ErrorReport& errors, FindOptions::Form form, MatchMarker* marker, const Style& style);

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
    // On a terminal or a pipe (SetClocked), writes out the rows held once they are due:
    // the first at once, then at most every CLOCK.
    void Between() override;
    void AddContextRow(std::string_view rowText, std::size_t firstFieldLength) override;
    void AddContextBreak() override;
    // Files: the path of each, with FilesWithout.
    void AddUnmatchedFile(std::string_view path) override;
    void AddUnlistedFolder(std::string_view path, int error) override;

    // Whether Between writes held rows out on a clock (output to a terminal or pipe).
    void SetClocked(bool clocked) { m_bClocked = clocked; }
    // How long rows held may wait for Between, on a clock.
    static constexpr std::int64_t CLOCK_NS = 4'000'000;

    // The printed form of a match row in Rows and in Lines without colour, laid out
    // by the workers of a parallel search (and here for every row): the caller's
    // thread then only copies those bytes into the output. Other rows and forms:
    // false, and they are printed in their turn as they come.
    bool LayOut(std::string_view rowText, std::size_t firstFieldLength, bool sameFile,
                std::string& out) const override;
    void AddLaidOut(std::string_view laidOut, std::size_t rows) override;

    // Prints what is held back (the count of the last file); once the run has ended.
    void Finish();

    // Match rows that came (printed, counted or listed; with FilesWithout, those of
    // the files not listed: grep's status with -L is that of its selected lines).
    std::size_t MatchCount() const { return m_nMatches; }

private:
    // Prints a row whose path ends at `pathEnd` (npos: it is no match row).
    void Print(std::string_view rowText, std::size_t pathEnd);
    // Print for every form but plain lines.
    void PrintOther(std::string_view rowText, std::size_t first);
    void PrintLine(std::string_view path, std::string_view number, std::string_view text, char separator);
    void PrintText(std::string_view text, bool marked);
    // Ends a path: a NUL with -Z, else `separator`.
    void PrintPathEnd(char separator);
    // Before a context or match row: "--" after a break or at a file's first row.
    void BeforeGroupRow(std::string_view path);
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
    Style m_style;
    const bool m_bPlainLines;   // Lines without colour or style: the default, printed first
    bool m_bClocked = false;
    std::int64_t m_nLastWrite = 0;  // when Between last wrote out, on the monotonic clock; 0: never
    bool m_bBreak = false;      // a context break came since the last row printed
    bool m_bPrinted = false;    // a context or match row was printed (with context)
    std::string m_strLastPath;  // with context: the path of the last row printed
    std::size_t m_nMatches = 0;
    std::string m_strFile;      // Counts and Files: the file whose rows are coming
    bool m_bInFile = false;     // whether m_strFile holds one
    std::size_t m_nFileRows = 0;
};

}  // namespace pelkin
