/*
 * Ties a child process that serves the mount to an object's life. Start forks it and blocks until
 * it writes one byte to a pipe, and Unmount detaches the mount, then ends and reaps the child.
 * Mounted() is true only between those two points.
 */
#include "tests/sharefs/ShareMount.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace pelkin::test {

namespace {

// Reads the stand-in's one byte of readiness; false at EOF (it failed to mount).
bool AwaitReady(int fd)
{
    char byte = 0;
    ssize_t got = 0;
    // A signal may interrupt the wait, so EINTR reads again; a closed pipe gives 0 and ends it.
    do {
        got = read(fd, &byte, 1);
    } while (got < 0 && errno == EINTR);
    return got == 1;
}

}  // namespace

ShareMount::ShareMount(const std::string& program, const std::string& source, const std::string& mountPoint,
                       const ShareOptions& options)
    : m_strMountPoint(mountPoint)
{
    if (access("/dev/fuse", R_OK | W_OK) != 0) {
        m_strWhy = "no /dev/fuse to mount the share stand-in with";
        return;
    }
    Start(program, source, options);
}

ShareMount::~ShareMount()
{
    Unmount();
}

void ShareMount::Start(const std::string& program, const std::string& source, const ShareOptions& options)
{
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) {
        m_strWhy = "no pipe";
        return;
    }
    std::vector<std::string> args{program, "--delay-us", std::to_string(options.delayMicroseconds),
                                  "--ready-fd", std::to_string(ready[1])};
    if (!options.failRead.empty())
        args.insert(args.end(), {"--fail-read", options.failRead});
    if (!options.vanish.empty())
        args.insert(args.end(), {"--vanish", options.vanish});
    args.insert(args.end(), {source, m_strMountPoint});
    std::vector<char*> argv;
    // The pointers lead into the strings of args, which must not change from here until execv.
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    m_child = fork();
    if (m_child == 0) {
        // Undoes close-on-exec for the write end alone, in the child alone, so that the number
        // passed as --ready-fd is still open after execv.
        fcntl(ready[1], F_SETFD, 0);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // While the parent held this end too, a child that died early would never bring EOF, and
    // AwaitReady would hang.
    close(ready[1]);
    if (m_child < 0) {
        close(ready[0]);
        m_strWhy = "could not start the share stand-in";
        return;
    }
    m_bMounted = AwaitReady(ready[0]);
    close(ready[0]);
    if (!m_bMounted) {
        m_strWhy = "the share stand-in could not mount (no right to mount here?)";
        Unmount();
    }
}

void ShareMount::Unmount()
{
    // Makes a second call harmless and keeps -1 from kill, which would signal every process it
    // may.
    if (m_child <= 0)
        return;
    // A lazy unmount ends the stand-in's loop; SIGTERM too, should it still serve.
    if (m_bMounted && umount2(m_strMountPoint.c_str(), MNT_DETACH) != 0) {
        // umount2 needs a privilege ordinary users lack; fusermount3 can detach a user's own FUSE
        // mount.
        const pid_t helper = fork();
        if (helper == 0) {
            execlp("fusermount3", "fusermount3", "-u", "-z", m_strMountPoint.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        if (helper > 0)
            waitpid(helper, nullptr, 0);
    }
    kill(m_child, SIGTERM);
    int status = 0;
    while (waitpid(m_child, &status, 0) < 0 && errno == EINTR) {
    }
    m_child = -1;
    m_bMounted = false;
}

}  // namespace pelkin::test
