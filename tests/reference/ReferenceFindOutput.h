#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/reference/ReferenceReading.h"

namespace pelkin::reference {

// Plain reading of what pelkin-find prints on standard output, read straight from
// the rules of its options as grep users know them, without the program's code.

// The options that shape the output.
struct ReferenceOutputOptions {
    enum class Form { Lines, Counts, Files, FilesWithout };
    Form form = Form::Lines;
    bool invert = false;         // the selected pieces are those that do not match
    std::int64_t maxCount = -1;  // selected pieces per file at most; -1: all
    int before = 0;              // context pieces before each selected one
    int after = 0;               // and after it
    bool withPath = true;
    bool lineNumbers = true;     // the piece's line in the file, line feeds counted
    bool nullAfterPath = false;  // NUL in place of the ':', '-' or line feed after a path
};

// The line number (from 1, line feeds counted) of each piece of a file of raw bytes.
std::vector<std::int64_t> ReferencePieceLineNumbers(std::string_view raw);

// Standard output for these files in walk order (a file not opened prints nothing there).
std::string ReferenceFindOutput(const std::vector<ReferenceFile>& files, const ReferenceQuery& query,
                                const ReferenceOutputOptions& options);

}  // namespace pelkin::reference
