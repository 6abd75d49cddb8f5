#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "search/FileIdentity.h"
#include "search/RowSink.h"
#include "search/Vectorization.h"

namespace pelkin {

// The five inputs of one search run.
struct SearchRequest {
    std::string findText;
    std::string folder;   // passed to the collector exactly as typed
    std::string pattern;  // wildcard matched against each file's full path
    bool matchCase = false;
    bool wholeWord = false;
};

// Row text of a matching line: path, line number, line (with its line feed, if any).
inline constexpr const char* ROW_FORMAT = "%s\001%d\001%s";
// Row text of a file that could not be opened.
inline constexpr const char* OPEN_FAILED_FORMAT = "Could not open file %s";

// Called before each read of a file with its path as collected and the bytes read
// of it so far (tests change files from here, at exact points), on the thread that
// reads the file.
using FileReadHook = std::function<void(std::string_view path, std::uint64_t offset)>;

// How a run goes about its work. By default nothing here changes the rows, but a stop
// ends them early, the sink's own files are passed over and firstMatchOnly keeps a
// file's first row; the fields after it ask for rows of other kinds, for a front end.
struct SearchSettings {
    VectorWidth vectorWidth = WidestVectorWidth();  // of the hot loops
    FileReadHook readHook;                          // none: files are just read
    // When set, looked at before each file and each read: once it is true the run
    // ends soon, opening no further file and reading no further block (the sink may
    // set it, as a front end whose output failed does). The run still returns true.
    const std::atomic<bool>* stop = nullptr;
    // Files the sink writes to (the output of pelkin-find, when it is a file in the
    // tree searched): what such a file holds depends on the rows already made, so it
    // is never searched; the sink hears of it by SkipSinkFile, in its place.
    std::vector<FileIdentity> sinkFiles{};
    // A file's reading ends at its first matching piece, so each file gives at most
    // one match row (for a list of the files that match).
    bool firstMatchOnly = false;
    // Match rows per file at most (-1: no limit; with firstMatchOnly 1, unless this is
    // 0); a file's reading ends at the last, or at the end of the context after it
    // (whose pieces are context whether they match or not).
    std::int64_t maxMatchRows = -1;
    // Match rows are made of the pieces that do not match.
    bool invertMatch = false;
    // Match and context rows carry the number of the piece's line in the file (line
    // feeds counted, from 1: every piece of a long line has its line's number) in
    // place of the piece number.
    bool lineNumbers = false;
    // Context rows (RowSink::AddContextRow): the pieces before and after each match row
    // that are no match rows themselves, with a break where two groups do not touch.
    int contextBefore = 0;
    int contextAfter = 0;
    // Each file searched that gave no match row is told (RowSink::AddUnmatchedFile).
    bool tellUnmatched = false;
    // Each folder below the one searched that cannot be listed is told (RowSink::AddUnlistedFolder).
    bool tellUnlisted = false;
};

// The request as a search takes it: its find text, folder and pattern each up to its
// first NUL, as the system and the matcher see them. A search cuts its request once,
// where it starts; the stages after it take the texts as they are.
SearchRequest AsSearched(const SearchRequest& request);

// Whether the request can be searched: its find text, folder and pattern (as
// searched) are none of them empty.
bool IsSearchable(const SearchRequest& request);

// Runs one whole search on the caller's thread, handing every row to the sink
// the moment it is made: the whole tree is walked first, then the files are read
// one at a time in the order collected. Returns false, and does nothing, when the
// find text, the folder or the pattern is empty; true when the search ran (even if
// it found nothing).
bool RunSearch(const SearchRequest& request, RowSink& sink);
bool RunSearch(const SearchRequest& request, RowSink& sink, const SearchSettings& settings);

}  // namespace pelkin
