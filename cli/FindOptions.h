#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "search/SearchRun.h"

namespace pelkin {

// What the command line asks for.
struct FindOptions {
    enum class Action { Search, Help, Version, UsageError };
    // What is printed: each matching line (PATH:LINE:TEXT), each row text as made
    // (--rows), each matching file with its count of matching lines (--count), each
    // matching file's path (--files-with-matches) or each other file's path
    // (--files-without-match).
    enum class Form { Lines, Rows, Counts, Files, FilesWithout };
    // --color: whether path, line number and matches are marked.
    enum class Color { Auto, Always, Never };

    Action action = Action::Search;
    SearchRequest request;       // pattern defaults to "*.*"; case folded unless -s; folder unset
    std::vector<std::string> folders;  // searched one after the other; "." when none is named
    Form form = Form::Lines;
    Color color = Color::Auto;
    int threads = 1;             // -j; ParseFindOptions's default: the CPUs the process may run on
    bool quiet = false;          // -q: nothing printed, the run ends at the first match
    bool invert = false;         // -v: the pieces that do not match
    std::int64_t maxCount = -1;  // -m: match rows per file at most; -1: no limit
    int before = 0;              // -B: context pieces before each match
    int after = 0;               // -A: context pieces after each match
    bool withPath = true;        // -H / -h
    bool lineNumbers = true;     // --no-line-number clears it
    bool nullAfterPath = false;  // -Z: NUL in place of what follows a path
    bool messages = true;        // --no-messages clears it: no file or folder is reported
    std::string error;           // for UsageError: what was wrong
};

// Parses argv (getopt_long; options may follow the operands, "--" ends the options).
// Of -i and -s the last wins, of -H and -h, and of -l and -L; -l and -L win over -c,
// as in grep; --rows with any of them, or context with --rows, -c, -l or -L, is an error.
FindOptions ParseFindOptions(int argc, char** argv);

// The --help text.
std::string FindUsage();

}  // namespace pelkin
