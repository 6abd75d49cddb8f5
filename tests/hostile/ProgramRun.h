#pragma once

#include <cstddef>
#include <cstdint>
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

// How the program runs.
struct ProgramOptions {
    int timeLimitSeconds = 30;  // killed after this (× 4 when sanitized)
    std::string cwd;            // working folder; empty: the test's own
    std::string stdoutPath;     // standard output to this file instead of a pipe
    int maxOpenFiles = 0;       // RLIMIT_NOFILE; 0 keeps the limit
    std::uint64_t maxAddressSpace = 0;  // RLIMIT_AS in bytes; 0 keeps the limit
    std::uint64_t maxData = 0;          // RLIMIT_DATA in bytes; 0 keeps the limit
    std::uint64_t maxStack = 0;         // RLIMIT_STACK in bytes; 0 keeps the limit
    // The program's stack starts at the same place every run (no address randomization,
    // which moves it by up to some KiB within its limit): a small stack limit then
    // leaves the program the same room each time.
    bool fixedAddresses = false;
    bool appendStdout = false;  // with stdoutPath: appended to instead of emptied
    bool stdoutTerminal = false;  // standard output a terminal (a raw pseudo-terminal), read into `out`
    bool stderrToStdout = false;  // standard error goes where standard output goes
    std::vector<std::string> environment;  // in the child: "NAME=VALUE" sets NAME, "NAME" unsets it
    std::size_t closeOutputAfter = 0;      // once this many bytes came, standard output's reader goes away
    bool ignoreSigpipe = false;  // SIGPIPE ignored in the child (else its default action)
};

// Runs argv[0] with argv (no shell; the strings go to execve as they are),
// with standard input from /dev/null; killed once the time limit has passed.
ProgramResult RunProgram(const std::vector<std::string>& argv, const ProgramOptions& options = {});

}  // namespace pelkin::hostile
