#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "search/BlockScanner.h"
#include "search/FileIdentity.h"
#include "search/LineMatcher.h"
#include "search/ParentFolder.h"
#include "search/PieceHandler.h"
#include "search/RowSink.h"
#include "search/SearchRun.h"
#include "search/TextFile.h"

namespace pelkin {

// Searches collected files one at a time and makes their rows: every search run,
// on one thread or many, makes its rows here. A searcher holds one file open at a
// time, and the folder of the last one (files are opened relative to it).
class FileSearcher : private PieceHandler {
public:
    // What became of one file.
    enum class Outcome {
        Searched,          // its rows (perhaps none, perhaps the open-failure row) were handed on
        Left,              // left to be searched in its turn by another thread (see Search); nothing was handed on
    };

    // Prepared for the request's find text (as searched: see AsSearched) and options,
    // with the settings' vector width and read hook. `stop`, when given, is looked at
    // before each read: once it is true, the file being searched ends there.
    FileSearcher(const SearchRequest& request, const SearchSettings& settings, const std::atomic<bool>* stop);
    ~FileSearcher() override;
    FileSearcher(const FileSearcher&) = delete;
    FileSearcher& operator=(const FileSearcher&) = delete;

    // Searches the file `path` and hands its rows to `sink` in order: a row per
    // matching piece (up to the settings' limit), the context rows and breaks around
    // them and the unmatched-file notice when the settings ask for them, or the
    // open-failure row when it cannot be opened (a file the walk knew not to be
    // regular is never opened); a file the sink writes to (the settings' sinkFiles)
    // is not read, and the sink hears of it by SkipSinkFile; an entry for a folder
    // that could not be listed (UnlistedEntry) is told by AddUnlistedFolder. With `mayLeave`, a file
    // that cannot be opened for lack of descriptors (EMFILE, ENFILE), or that is one
    // the sink writes to, gives nothing but Left (so that the sink hears of it in its
    // turn). `beforeRead`, when not empty, is called before each read of the file,
    // ahead of the settings' read hook; both on the calling thread.
    // A file that changes while it is read gives rows only of lines it held: a line
    // cut off by a truncation gives none (nor one the system filled with NULs while
    // cutting it off), and a line whose start and end were read either side of the
    // file being written anew ends the file before it.
    // The bytes after `path` must hold a NUL (a std::string's do).
    Outcome Search(std::string_view path, bool knownNotRegular, RowSink& sink, bool mayLeave,
                   const std::function<void()>& beforeRead);

    // Called when a read of a file waits on the disk (see TextFile::SetDiskWaitHook).
    void SetDiskWaitHook(std::function<void()> hook) { m_file.SetDiskWaitHook(std::move(hook)); }

    // Hands `sink` the open-failure row of `path`, whose opening met `error`.
    void AddOpenFailedRow(std::string_view path, int error, RowSink& sink);

private:
    // A piece held for the context before a match row to come.
    struct HeldPiece {
        std::int64_t number = 0;
        std::int64_t lineNumber = 0;
        std::string text;
    };

    bool Matches(std::string_view line) override;
    void OnMatch(std::int64_t number, std::string_view line) override;
    void OnMatchInLine(std::int64_t number, std::int64_t lineNumber, std::string_view line) override;
    void OnOtherPiece(std::int64_t number, std::int64_t lineNumber, std::string_view line) override;
    bool HasContext() const { return m_nBefore > 0 || m_nAfter > 0; }
    // A piece of the context after the last match row (done once there is none left).
    void OnContextAfter(std::int64_t number, std::int64_t lineNumber, std::string_view line);
    // Hands on the context held before a match row of piece `number`, after a break
    // when it does not follow the last row handed on.
    void HandBefore(std::int64_t number);
    void HandRow(bool context, std::int64_t number, std::int64_t lineNumber, std::string_view line);
    void Hold(std::int64_t number, std::int64_t lineNumber, std::string_view line);
    bool StillHeld(std::string_view bytes, std::size_t bytesAfter) override;
    bool Stopped() const { return m_pStop != nullptr && m_pStop->load(std::memory_order_relaxed); }
    bool IsSinkFile(const FileIdentity& file) const;
    bool CutBelowTheReading(bool endedShort) const;
    bool HeldStillThere(std::size_t got);

    LineMatcher m_matcher;
    BlockScanner m_scanner;
    ParentFolder m_folder;
    TextFile m_file;                   // open only during Search
    FileReadHook m_readHook;
    const std::function<void()>* m_pBeforeRead = nullptr;  // Search's
    const std::atomic<bool>* m_pStop;
    std::vector<FileIdentity> m_sinkFiles;
    std::int64_t m_nMaxRows;           // match rows per file; -1: no limit
    bool m_bInvert;
    bool m_bLineNumbers;
    int m_nBefore;
    int m_nAfter;
    bool m_bTellUnmatched;
    bool m_bDone = false;              // the file being searched needs no further row
    std::int64_t m_nRows = 0;          // match rows of the file so far
    std::int64_t m_nLastShown = 0;     // piece number of its last match or context row; 0: none
    int m_nAfterLeft = 0;              // context pieces still due after the last match row
    std::deque<HeldPiece> m_before;    // the last pieces that no row showed, at most m_nBefore
    std::vector<std::string> m_spare;  // texts of pieces held before, for reuse
    std::string m_strRow;              // reused for every row text
    std::string_view m_path;  // the file being searched
    RowSink* m_pSink = nullptr;            // where its rows go
};

}  // namespace pelkin
