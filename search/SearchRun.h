#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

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
// of it so far (tests change files from here, at exact points).
using FileReadHook = std::function<void(std::string_view path, std::uint64_t offset)>;

// How a run goes about its work. Nothing here changes the rows.
struct SearchSettings {
    VectorWidth vectorWidth = WidestVectorWidth();  // of the hot loops
    FileReadHook readHook;                          // none: files are just read
};

// Runs one whole search on the caller's thread, handing every row to the sink
// the moment it is made. Returns false, and does nothing, when the find text,
// the folder or the pattern is empty; true when the search ran (even if it found nothing).
bool RunSearch(const SearchRequest& request, RowSink& sink);
bool RunSearch(const SearchRequest& request, RowSink& sink, const SearchSettings& settings);

}  // namespace pelkin
