#pragma once

#include <string>
#include <vector>

namespace pelkin::hostile {

// What one run of a program gave.
struct ProgramResult {
    bool timedOut = false;
    int exitCode = -1;   // when it exited normally
    int signal = 0;      // when a signal ended it
    std::string out;     // everything written to standard output
    std::string err;     // everything written to standard error
};

// Runs argv[0] with argv (no shell; the strings go to execve as they are),
// with standard input from /dev/null and the working folder cwd (empty: the
// test's own), and kills it after timeLimitSeconds (× 4 when sanitized).
ProgramResult RunProgram(const std::vector<std::string>& argv, int timeLimitSeconds,
                         const std::string& cwd = "");

}  // namespace pelkin::hostile
