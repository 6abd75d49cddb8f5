#pragma once

#include <functional>
#include <string>

namespace pelkin::hostile {

// True in a build with AddressSanitizer (and UBSan beside it) or ThreadSanitizer.
bool SanitizedBuild();

// How a piece of a test runs in a child process of its own.
struct IsolationOptions {
    int timeLimitSeconds = 30;  // wall time; multiplied by 4 in a sanitized build
    int maxOpenFiles = 0;       // RLIMIT_NOFILE for the child; 0 keeps the limit
    bool unprivileged = false;  // as root: drop to nobody (65534) first
};

// How the child ended.
enum class ChildEnd {
    Returned,   // the body returned; output holds what it returned
    Skipped,    // the requested isolation could not be set up
    Crashed,    // a signal, an exception or a non-zero exit
    TimedOut,   // killed after the time limit
};

struct IsolatedOutcome {
    ChildEnd end = ChildEnd::Crashed;
    std::string output;       // the body's result (Returned)
    std::string description;  // what happened, for test messages
};

// Runs body in a forked child with a time limit and the given limits, and
// hands back the string it returned. A hang, a crash or a blocked system call
// in the child cannot stall or kill the test process.
IsolatedOutcome RunIsolated(const IsolationOptions& options, const std::function<std::string()>& body);

// A field of /proc/self/status in kB ("VmHWM", "VmRSS", "RssAnon"), or -1.
long StatusKilobytes(const char* field);

// Resets the peak resident size (VmHWM) of the calling process, if the system lets it.
bool ResetPeakResident();

}  // namespace pelkin::hostile
