/*
 * Runs a function in a forked child under limits and brings its string result back through a pipe.
 * The child's exit code tells the parent how to read those bytes: as the result, as a reason for
 * skipping or as an exception message. The parent drains the pipe first and reaps the child
 * second, both against one deadline, and kills the child when that passes.
 */
#include "tests/hostile/IsolatedRun.h"

#include <fcntl.h>
#include <grp.h>
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <sstream>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define PELKIN_HOSTILE_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PELKIN_HOSTILE_SANITIZED 1
#endif

namespace pelkin::hostile {

namespace {

// These two codes are reserved: a body that itself exited with 77 would be reported as skipped.
constexpr int kSkipExit = 77;
constexpr int kThrowExit = 78;
constexpr int kResultFd = 3;
constexpr uid_t kNobody = 65534;

// The monotonic clock keeps deadlines right when the wall clock is changed.
long long NowMs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

// A pipe may take only part of a large result per write, hence the loop; on an error other than
// EINTR the rest is dropped silently.
void WriteAllTo(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

bool DropPrivileges()
{
    if (geteuid() != 0)
        return true;  // already unprivileged
    // The order matters: groups and gid can only be changed while still root, so setuid comes
    // last.
    return setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0 &&
           geteuid() == kNobody;
}

// Child side: move the result pipe to fd 3, close everything else, apply the
// limits, run the body and report.
[[noreturn]] void RunChild(const IsolationOptions& options, const std::function<std::string()>& body,
                           int resultFd, int timeLimit)
{
    // When the pipe already is fd 3 it must be left alone, since the close would lose it.
    if (resultFd != kResultFd) {
        dup2(resultFd, kResultFd);
        close(resultFd);
    }
    // With only 0 to 3 left open, a limit of 32 leaves the body 28 descriptors, whatever the
    // parent had open.
    close_range(kResultFd + 1, ~0U, 0);
    // A backstop that ends the child even if the parent is gone; the 5 extra seconds let the
    // parent's own deadline come first.
    alarm(static_cast<unsigned>(timeLimit + 5));
    if (options.unprivileged && !DropPrivileges()) {
        WriteAllTo(kResultFd, std::string("cannot drop to uid 65534: ") + std::strerror(errno));
        _exit(kSkipExit);
    }
    if (options.maxOpenFiles > 0) {
        rlimit limit{static_cast<rlim_t>(options.maxOpenFiles), static_cast<rlim_t>(options.maxOpenFiles)};
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0) {
            WriteAllTo(kResultFd, std::string("setrlimit: ") + std::strerror(errno));
            _exit(kSkipExit);
        }
    }
    try {
        // The body finishes before anything is written, so if it throws, the pipe holds the
        // exception message alone.
        WriteAllTo(kResultFd, body());
    } catch (const std::exception& e) {
        WriteAllTo(kResultFd, std::string("exception: ") + e.what());
        _exit(kThrowExit);
    } catch (...) {
        WriteAllTo(kResultFd, "unknown exception");
        _exit(kThrowExit);
    }
    // _exit skips the exit handlers and static destructors inherited from the parent, and with
    // them the stdio flush, so that is done by hand.
    std::fflush(nullptr);
    _exit(0);
}

// Parent side: collect everything the child writes until it closes the pipe
// or the deadline passes. Returns false on timeout.
bool CollectUntil(int fd, long long deadline, std::string& out)
{
    char buffer[65536];
    for (;;) {
        // Recomputed each round, so a child that trickles output cannot stretch the deadline.
        long long left = deadline - NowMs();
        if (left <= 0)
            return false;
        pollfd p{fd, POLLIN, 0};
        int ready = poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means that every write end is closed; a read error also ends the collecting, and
        // the exit status then decides the outcome.
        if (n <= 0)
            return true;
        out.append(buffer, static_cast<size_t>(n));
    }
}

bool WaitUntil(pid_t pid, long long deadline, int& status)
{
    for (;;) {
        // Asked before the deadline is checked, so a child that has already exited is still reaped
        // at the last moment.
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return true;
        if (done < 0 && errno != EINTR)
            return false;
        if (NowMs() >= deadline)
            return false;
        usleep(5000);
    }
}

// Only a zero exit fills output; for other exits the bytes become part of the description.
IsolatedOutcome Describe(int status, std::string output)
{
    IsolatedOutcome outcome;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        outcome.end = ChildEnd::Returned;
        outcome.output = std::move(output);
        outcome.description = "returned";
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == kSkipExit) {
        outcome.end = ChildEnd::Skipped;
        outcome.description = output;
    } else if (WIFEXITED(status)) {
        outcome.description = "exited with code " + std::to_string(WEXITSTATUS(status)) + ": " + output;
    } else if (WIFSIGNALED(status)) {
        outcome.description = std::string("killed by signal ") + strsignal(WTERMSIG(status));
    }
    return outcome;
}

}  // namespace

bool SanitizedBuild()
{
#ifdef PELKIN_HOSTILE_SANITIZED
    return true;
#else
    return false;
#endif
}

IsolatedOutcome RunIsolated(const IsolationOptions& options, const std::function<std::string()>& body)
{
    int timeLimit = options.timeLimitSeconds * (SanitizedBuild() ? 4 : 1);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return {ChildEnd::Skipped, "", "pipe failed"};
    // Text still buffered at the fork would be copied into the child and printed a second time by
    // its own flush.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return {ChildEnd::Skipped, "", "fork failed"};
    }
    if (pid == 0) {
        close(fds[0]);
        RunChild(options, body, fds[1], timeLimit);
    }
    // While the parent held this end open, the pipe would never report its end and every run would
    // time out.
    close(fds[1]);
    long long deadline = NowMs() + timeLimit * 1000LL;
    std::string output;
    bool closed = CollectUntil(fds[0], deadline, output);
    close(fds[0]);
    int status = 0;
    if (!closed || !WaitUntil(pid, deadline, status)) {
        kill(pid, SIGKILL);
        // Blocks until the killed child is reaped, so no zombie stays behind.
        waitpid(pid, &status, 0);
        return {ChildEnd::TimedOut, "", "no result within " + std::to_string(timeLimit) + " s"};
    }
    return Describe(status, std::move(output));
}

long StatusKilobytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        // The colon in the prefix stops a field from matching a longer name; stol skips the
        // padding and stops at the unit. A missing field gives -1.
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::stol(line.substr(prefix.size()));
    }
    return -1;
}

bool ResetPeakResident()
{
    malloc_trim(0);  // memory freed before the fork must not hide growth
    std::ofstream clear("/proc/self/clear_refs");
    // On Linux, writing 5 here resets VmHWM to the current resident size, so the trim has to come
    // first.
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

}  // namespace pelkin::hostile
