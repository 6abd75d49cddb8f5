/*
 * Runs a program in a forked child and collects its output, error text and exit status. RunProgram
 * creates the channels, ExecChild wires them to descriptors 0 to 2, applies the options and
 * replaces the process, and Drain reads in the parent until both streams end or the deadline
 * passes. The child is killed if draining fails, and is reaped only after that.
 */
#include "tests/hostile/ProgramRun.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/personality.h>
#include <sys/resource.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "tests/hostile/IsolatedRun.h"

namespace pelkin::hostile {

namespace {

// Monotonic, so setting the system clock does not move a deadline. 12 s and 345678901 ns give
// 12345.
long long NowMs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

// Sets both limits of `resource` to `value`; 0 keeps them.
void SetLimit(__rlimit_resource_t resource, std::uint64_t value)
{
    if (value == 0)
        return;
    // Soft and hard limit are set alike, so an unprivileged program cannot raise its own limit
    // again.
    const rlimit limit{static_cast<rlim_t>(value), static_cast<rlim_t>(value)};
    setrlimit(resource, &limit);
}

// The environment changes of ProgramOptions::environment, made in the child.
void ChangeEnvironment(const std::vector<std::string>& changes)
{
    for (const std::string& change : changes) {
        // Split at the first '=': "A=b=c" sets A to "b=c", "A=" sets it to an empty value, and a
        // bare "A" removes it.
        const std::size_t equals = change.find('=');
        if (equals == std::string::npos)
            unsetenv(change.c_str());
        else
            setenv(change.substr(0, equals).c_str(), change.c_str() + equals + 1, 1);
    }
}

// The terminal side of the pseudo-terminal `master`, raw (no "\r" added to line feeds).
int OpenTerminal(int master)
{
    const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios mode{};
    if (terminal >= 0 && tcgetattr(terminal, &mode) == 0) {
        cfmakeraw(&mode);
        tcsetattr(terminal, TCSANOW, &mode);
    }
    return terminal;
}

// Runs only in the child and never returns: a failed chdir exits with 126, a failed execv with
// 127.
[[noreturn]] void ExecChild(const std::vector<std::string>& argv, const ProgramOptions& options,
                            int outFd, int errFd)
{
    int devNull = open("/dev/null", O_RDONLY);
    dup2(devNull, 0);
    if (!options.stdoutPath.empty()) {
        const int mode = options.appendStdout ? O_APPEND : O_TRUNC;
        // Opened before the chdir below, so a relative path counts from the caller's folder, not
        // from options.cwd.
        int file = open(options.stdoutPath.c_str(), O_WRONLY | O_CREAT | mode, 0644);
        dup2(file, 1);
    } else {
        dup2(outFd, 1);
    }
    // Must follow the redirection of 1, so that a shared standard error goes wherever standard
    // output now goes, file included.
    dup2(options.stderrToStdout ? 1 : errFd, 2);
    // Only after the dup2 calls, which still need the higher descriptors. The program starts with
    // 0, 1 and 2 alone.
    close_range(3, ~0U, 0);
    // An ignored signal stays ignored across exec, so the default has to be restored explicitly.
    signal(SIGPIPE, options.ignoreSigpipe ? SIG_IGN : SIG_DFL);
    ChangeEnvironment(options.environment);
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0)
        _exit(126);
    SetLimit(RLIMIT_NOFILE, static_cast<std::uint64_t>(options.maxOpenFiles));
    SetLimit(RLIMIT_AS, options.maxAddressSpace);
    SetLimit(RLIMIT_DATA, options.maxData);
    SetLimit(RLIMIT_STACK, options.maxStack);
    // The personality survives exec and takes effect on the new image's layout.
    if (options.fixedAddresses)
        personality(ADDR_NO_RANDOMIZE);
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
}

// Reads both pipes until both are closed or the deadline passes; standard output's
// is closed early once `closeOutputAfter` bytes (when not 0) have come.
bool Drain(int& outFd, int errFd, long long deadline, std::size_t closeOutputAfter, ProgramResult& result)
{
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    char buffer[65536];
    while (open > 0) {
        long long left = deadline - NowMs();
        if (left <= 0)
            return false;
        int ready = poll(fds, 2, static_cast<int>(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        for (int i = 0; i < 2; ++i) {
            // poll skips negative descriptors, which is how a finished stream drops out. Any event
            // leads to a read, since a hang-up may come without POLLIN.
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(n));
                // Checked after a whole read is appended, so more may be kept: with a threshold of
                // 10, a first read of 4096 bytes keeps all 4096.
                if (i == 0 && closeOutputAfter > 0 && result.out.size() >= closeOutputAfter) {
                    close(outFd);
                    // Also tells RunProgram, through the reference, not to close it a second time.
                    outFd = -1;
                    fds[0].fd = -1;
                    --open;
                }
            } else if (n == 0 || errno != EINTR) {
                // A terminal's master reports EIO rather than end of file once its other side is
                // closed, so errors other than EINTR end the stream too.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    return true;
}

}  // namespace

ProgramResult RunProgram(const std::vector<std::string>& argv, const ProgramOptions& options)
{
    ProgramResult result;
    int out[2];
    int err[2];
    if (pipe2(err, O_CLOEXEC) != 0)
        return result;
    if (options.stdoutTerminal) {
        // Read from the terminal's master; the child writes to its other side.
        out[0] = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (out[0] < 0 || grantpt(out[0]) != 0 || unlockpt(out[0]) != 0 || (out[1] = OpenTerminal(out[0])) < 0)
            return result;
    } else if (pipe2(out, O_CLOEXEC) != 0) {
        return result;
    }
    pid_t pid = fork();
    if (pid == 0)
        ExecChild(argv, options, out[1], err[1]);
    // While the parent held these write ends open, Drain would never see the streams end.
    close(out[1]);
    close(err[1]);
    int limit = options.timeLimitSeconds * (SanitizedBuild() ? 4 : 1);
    bool drained = Drain(out[0], err[0], NowMs() + limit * 1000LL, options.closeOutputAfter, result);
    if (out[0] >= 0)
        close(out[0]);
    close(err[0]);
    if (!drained) {
        kill(pid, SIGKILL);
        result.timedOut = true;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    return result;
}

}  // namespace pelkin::hostile
