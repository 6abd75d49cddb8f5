#pragma once

#include <string>

#include "search/SearchRun.h"

namespace pelkin {

// What the command line asks for.
struct FindOptions {
    enum class Action { Search, Help, Version, UsageError };

    Action action = Action::Search;
    SearchRequest request;       // pattern defaults to "*.*"
    bool rawRows = false;        // --rows: each row's text as made, ended by a NUL byte
    int threads = 1;             // -j; ParseFindOptions's default: the CPUs the process may run on
    std::string error;           // for UsageError: what was wrong
};

// Parses argv (getopt_long; options may follow the operands, "--" ends the options).
FindOptions ParseFindOptions(int argc, char** argv);

// The --help text.
std::string FindUsage();

}  // namespace pelkin
