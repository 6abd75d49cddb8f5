// A share stand-in: a read-only pass-through file system over a folder tree that
// waits a given time on every request a network share would send across the network
// (attributes and lookups, link texts, folder opens and listings, file opens and
// reads) and serves many requests at once, so that searches and benchmarks meet a
// share's latency on this machine. It can also answer some requests with errors, as
// a share does when a file fails or vanishes between its listing and its opening.
//
//   pelkin-sharefs [--delay-us N] [--threads N] [--fail-read TEXT] [--vanish TEXT]
//                  [--ready-fd FD] SOURCE MOUNTPOINT
//
// --fail-read TEXT: reads of files whose path holds TEXT fail with EIO.
// --vanish TEXT: entries whose name holds TEXT are listed as files, but looking them
//   up or opening them fails with ENOENT.
// --ready-fd FD: a byte is written to FD once the file system is mounted, and FD is
//   closed (EOF without a byte: the mount failed).
// It runs in the foreground until unmounted or sent SIGTERM (also when its parent
// ends), and unmounts itself on the way out. Mounting needs root or fuse access.
#define FUSE_USE_VERSION 314

#include <dirent.h>
#include <fcntl.h>
#include <fuse3/fuse.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

struct Options {
    std::string source;
    std::string mountPoint;
    long delayMicroseconds = 0;
    unsigned threads = 1024;
    std::string failRead;
    std::string vanish;
    int readyFd = -1;
};

// What every request reads; set once before the file system starts serving.
struct Share {
    int sourceFd = -1;
    Options options;
};

Share& TheShare()
{
    return *static_cast<Share*>(fuse_get_context()->private_data);
}

// The wait of one request that would cross the network.
void Wait()
{
    const long us = TheShare().options.delayMicroseconds;
    if (us <= 0)
        return;
    timespec span{us / 1000000, (us % 1000000) * 1000};
    while (nanosleep(&span, &span) != 0 && errno == EINTR) {
    }
}

// The path below the source, for the *at calls: "." for the root.
const char* Relative(const char* path)
{
    while (*path == '/')
        ++path;
    return *path != '\0' ? path : ".";
}

bool Holds(std::string_view text, const std::string& part)
{
    return !part.empty() && text.find(part) != std::string_view::npos;
}

std::string_view BaseName(const char* path)
{
    const std::string_view full(path);
    const std::size_t slash = full.rfind('/');
    return slash == std::string_view::npos ? full : full.substr(slash + 1);
}

bool Vanished(const char* path)
{
    return Holds(BaseName(path), TheShare().options.vanish);
}

void* Init(fuse_conn_info* connection, fuse_config* config)
{
    config->use_ino = 1;
    config->kernel_cache = 0;
    // Names and attributes are kept a while, as a share's client keeps them (NFS for
    // up to a minute): a deep chain of folders is then looked up once, not once per
    // request below it.
    config->entry_timeout = 30;
    config->attr_timeout = 30;
    // Many reads in flight at once, as a share serves them.
    connection->max_background = 1024;
    connection->congestion_threshold = 768;
    return fuse_get_context()->private_data;
}

int GetAttr(const char* path, struct stat* st, fuse_file_info* file)
{
    Wait();
    if (Vanished(path))
        return -ENOENT;
    const int done = file != nullptr ? fstat(static_cast<int>(file->fh), st)
                                     : fstatat(TheShare().sourceFd, Relative(path), st, AT_SYMLINK_NOFOLLOW);
    return done == 0 ? 0 : -errno;
}

int ReadLink(const char* path, char* buffer, size_t size)
{
    Wait();
    if (size == 0)
        return -EINVAL;
    const ssize_t got = readlinkat(TheShare().sourceFd, Relative(path), buffer, size - 1);
    if (got < 0)
        return -errno;
    buffer[got] = '\0';
    return 0;
}

int OpenDir(const char* path, fuse_file_info* file)
{
    Wait();
    const int fd = openat(TheShare().sourceFd, Relative(path), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    DIR* dir = fdopendir(fd);
    if (dir == nullptr) {
        const int error = errno;
        close(fd);
        return -error;
    }
    file->fh = reinterpret_cast<std::uint64_t>(dir);
    return 0;
}

int ReadDir(const char*, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info* file, fuse_readdir_flags)
{
    Wait();
    DIR* dir = reinterpret_cast<DIR*>(file->fh);
    rewinddir(dir);
    errno = 0;
    while (const dirent* entry = readdir(dir)) {
        struct stat st {};
        st.st_ino = entry->d_ino;
        st.st_mode = Holds(entry->d_name, TheShare().options.vanish) ? S_IFREG
                                                                     : static_cast<mode_t>(DTTOIF(entry->d_type));
        if (fill(buffer, entry->d_name, &st, 0, static_cast<fuse_fill_dir_flags>(0)) != 0)
            return -ENOMEM;
        errno = 0;
    }
    return errno == 0 ? 0 : -errno;
}

int ReleaseDir(const char*, fuse_file_info* file)
{
    closedir(reinterpret_cast<DIR*>(file->fh));
    return 0;
}

int Open(const char* path, fuse_file_info* file)
{
    Wait();
    if ((file->flags & O_ACCMODE) != O_RDONLY)
        return -EROFS;
    if (Vanished(path))
        return -ENOENT;
    const int fd = openat(TheShare().sourceFd, Relative(path), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return -errno;
    file->fh = static_cast<std::uint64_t>(fd);
    return 0;
}

int Read(const char* path, char* buffer, size_t size, off_t offset, fuse_file_info* file)
{
    Wait();
    if (Holds(path, TheShare().options.failRead))
        return -EIO;
    const ssize_t got = pread(static_cast<int>(file->fh), buffer, size, offset);
    return got >= 0 ? static_cast<int>(got) : -errno;
}

int Release(const char*, fuse_file_info* file)
{
    close(static_cast<int>(file->fh));
    return 0;
}

int StatFs(const char*, struct statvfs* st)
{
    return fstatvfs(TheShare().sourceFd, st) == 0 ? 0 : -errno;
}

fuse_operations Operations()
{
    fuse_operations ops{};
    ops.init = Init;
    ops.getattr = GetAttr;
    ops.readlink = ReadLink;
    ops.opendir = OpenDir;
    ops.readdir = ReadDir;
    ops.releasedir = ReleaseDir;
    ops.open = Open;
    ops.read = Read;
    ops.release = Release;
    ops.statfs = StatFs;
    return ops;
}

int Usage()
{
    std::fputs("usage: pelkin-sharefs [--delay-us N] [--threads N] [--fail-read TEXT] [--vanish TEXT]"
               " [--ready-fd FD] SOURCE MOUNTPOINT\n",
               stderr);
    return 2;
}

bool Parse(int argc, char** argv, Options& options)
{
    int i = 1;
    for (; i + 1 < argc && std::strncmp(argv[i], "--", 2) == 0; i += 2) {
        const std::string_view name(argv[i]);
        const char* value = argv[i + 1];
        if (name == "--delay-us")
            options.delayMicroseconds = std::strtol(value, nullptr, 10);
        else if (name == "--threads")
            options.threads = static_cast<unsigned>(std::strtoul(value, nullptr, 10));
        else if (name == "--fail-read")
            options.failRead = value;
        else if (name == "--vanish")
            options.vanish = value;
        else if (name == "--ready-fd")
            options.readyFd = static_cast<int>(std::strtol(value, nullptr, 10));
        else
            return false;
    }
    if (argc - i != 2)
        return false;
    options.source = argv[i];
    options.mountPoint = argv[i + 1];
    return options.threads > 0 && options.delayMicroseconds >= 0;
}

void SayReady(int fd, bool mounted)
{
    if (fd < 0)
        return;
    if (mounted) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = write(fd, &byte, 1);
    }
    close(fd);
}

int Serve(Share& share)
{
    const fuse_operations ops = Operations();
    char name[] = "pelkin-sharefs";
    char dashO[] = "-o";
    char mountOptions[] = "ro,fsname=pelkin-sharefs,subtype=sharefs";
    char* args[] = {name, dashO, mountOptions, nullptr};
    fuse_args fuseArgs = FUSE_ARGS_INIT(3, args);
    fuse* fs = fuse_new(&fuseArgs, &ops, sizeof ops, &share);
    if (fs == nullptr)
        return 1;
    if (fuse_mount(fs, share.options.mountPoint.c_str()) != 0) {
        fuse_destroy(fs);
        return 1;
    }
    fuse_session* session = fuse_get_session(fs);
    fuse_set_signal_handlers(session);
    SayReady(share.options.readyFd, true);
    share.options.readyFd = -1;
    fuse_loop_config* config = fuse_loop_cfg_create();
    fuse_loop_cfg_set_max_threads(config, share.options.threads);
    fuse_loop_cfg_set_idle_threads(config, share.options.threads);
    // A channel of its own for each serving thread, so they do not queue on one.
    fuse_loop_cfg_set_clone_fd(config, 1);
    const int served = fuse_loop_mt(fs, config);
    fuse_loop_cfg_destroy(config);
    fuse_remove_signal_handlers(session);
    fuse_unmount(fs);
    fuse_destroy(fs);
    return served == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    Share share;
    if (!Parse(argc, argv, share.options))
        return Usage();
    // A stand-in whose starter ends goes too, and so does its mount.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    share.sourceFd = open(share.options.source.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (share.sourceFd < 0) {
        std::perror(share.options.source.c_str());
        SayReady(share.options.readyFd, false);
        return 1;
    }
    const int result = Serve(share);
    SayReady(share.options.readyFd, false);
    close(share.sourceFd);
    return result;
}
