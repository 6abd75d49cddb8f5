#pragma once

#include <string>

#include "search/SearchRun.h"

namespace pelkin {

// What the command line asks for.
struct FindOptions {
    enum class Action { Search, Help, Version, UsageError };
    // What is printed: each matching line (PATH:LINE:TEXT), each row text as made
    // (--rows), each matching file with its count of matching lines (--count), or
    // each matching file's path (--files-with-matches).
    enum class Form { Lines, Rows, Counts, Files };
    // --color: whether path, line number and matches are marked.
    enum class Color { Auto, Always, Never };

    Action action = Action::Search;
    SearchRequest request;       // pattern defaults to "*.*"; case folded unless -s
    Form form = Form::Lines;
    Color color = Color::Auto;
    int threads = 1;             // -j; ParseFindOptions's default: the CPUs the process may run on
    std::string error;           // for UsageError: what was wrong
};

// Parses argv (getopt_long; options may follow the operands, "--" ends the options).
// Of -i and -s the last wins; -l wins over -c, as in grep; --rows with either is an error.
FindOptions ParseFindOptions(int argc, char** argv);

// The --help text.
std::string FindUsage();

}  // namespace pelkin
