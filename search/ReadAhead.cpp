#include "search/ReadAhead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "search/FreeDescriptors.h"
#include "search/ParentFolder.h"

namespace pelkin {

namespace {

// A reader's stack: it calls little more than open, fstat and posix_fadvise.
constexpr std::size_t READER_STACK = 256 * 1024;

// Opens the regular file `path` for reading, relative to the folder `folder` holds
// for it, without blocking or taking a terminal; -1 when it cannot, or it is no
// regular file. Sets `size`.
int OpenRegular(const std::string& path, ParentFolder& folder, std::uint64_t& size)
{
    int folderFd = AT_FDCWD;
    const char* name = folder.Resolve(path.c_str(), folderFd);
    const int fd = openat(folderFd, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    size = static_cast<std::uint64_t>(st.st_size);
    return fd;
}

}  // namespace

ReadAhead::ReadAhead(FileQueue& queue, int readers) : m_queue(queue), m_nReaders(readers) {}

ReadAhead::~ReadAhead()
{
    Stop();
}

void ReadAhead::OnDiskWait()
{
    m_nWarmRun.store(0, std::memory_order_relaxed);
    if (m_bAwake.load(std::memory_order_relaxed) || m_nReaders <= 0)
        return;
    const std::lock_guard lock(m_mutex);
    if (m_bStopped || m_bAwake.load(std::memory_order_relaxed))
        return;
    m_bAwake.store(true, std::memory_order_relaxed);
    if (!m_bStarted)
        StartReaders();
    m_cvWake.notify_all();
}

// Under the lock: as many readers as the system lets start.
void ReadAhead::StartReaders()
{
    m_bStarted = true;
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return;
    pthread_attr_setstacksize(&attributes, READER_STACK);
    for (int i = 0; i < m_nReaders; ++i) {
        pthread_t thread{};
        if (pthread_create(&thread, &attributes, &ReadAhead::Main, this) != 0)
            break;
        m_threads.push_back(thread);
        ++m_nStarted;
    }
    pthread_attr_destroy(&attributes);
}

void ReadAhead::Stop()
{
    std::vector<pthread_t> threads;
    {
        const std::lock_guard lock(m_mutex);
        m_bStopped = true;
        m_cvWake.notify_all();
        threads.swap(m_threads);
    }
    for (const pthread_t thread : threads)
        pthread_join(thread, nullptr);
}

int ReadAhead::Started() const
{
    const std::lock_guard lock(m_mutex);
    return m_nStarted;
}

void* ReadAhead::Main(void* self)
{
    try {
        static_cast<ReadAhead*>(self)->Read();
    } catch (...) {
        // A reader that fails (out of memory) only stops reading ahead.
    }
    return nullptr;
}

// Waits until reading waits on the disk again; false once stopped.
bool ReadAhead::AwaitWork()
{
    if (m_bAwake.load(std::memory_order_relaxed))
        return true;
    std::unique_lock lock(m_mutex);
    m_cvWake.wait(lock, [this] { return m_bStopped || m_bAwake.load(std::memory_order_relaxed); });
    return !m_bStopped;
}

void ReadAhead::Read()
{
    OwnDescriptorTable();
    ParentFolder folder;
    std::string path;
    bool notRegular = false;
    while (AwaitWork() && m_queue.TakeAhead(REACH, path, notRegular)) {
        std::uint64_t size = 0;
        const int fd = notRegular ? -1 : OpenRegular(path, folder, size);
        if (fd < 0)
            continue;
        if (size > 0)
            Warm(Hint(fd, size));
        close(fd);
    }
}

bool ReadAhead::Hint(int fd, std::uint64_t size)
{
    // One byte asked for without waiting tells whether the file is in memory, and
    // starts reading its start when it is not.
    char byte = 0;
    iovec span{&byte, 1};
    if (preadv2(fd, &span, 1, 0, RWF_NOWAIT) >= 0 || errno != EAGAIN)
        return true;
    posix_fadvise(fd, 0, static_cast<off_t>(std::min(size, HINT_BYTES)), POSIX_FADV_WILLNEED);
    return false;
}

// Counts the files found in memory one after the other; a run of WARM_RUN sends the
// readers to sleep.
void ReadAhead::Warm(bool inMemory)
{
    if (!inMemory) {
        m_nWarmRun.store(0, std::memory_order_relaxed);
        return;
    }
    if (m_nWarmRun.fetch_add(1, std::memory_order_relaxed) + 1 >= WARM_RUN)
        m_bAwake.store(false, std::memory_order_relaxed);
}

}  // namespace pelkin
