#pragma once

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "search/FileQueue.h"

namespace pelkin {

// Keeps the disk busy while a parallel search waits on it. Once a worker's read has
// found its bytes not in memory (OnDiskWait), readers ahead take the files queued
// just ahead of the workers, in walk order, open each and ask the system to read it
// into memory without waiting for it, so that the disk has many reads in flight and
// the workers find their files there. A run of files already in memory sends them
// back to sleep until the next wait; a warm search starts none of them. They hand
// nothing on and change no row: a file they cannot open is just left to its worker.
// Each holds at most DESCRIPTORS_PER_READER descriptors, on a small stack.
class ReadAhead {
public:
    // Files ahead of the next one a worker takes that are read ahead at most.
    static constexpr std::size_t REACH = 1024;
    // Bytes of a file asked for at most (the system reads on as the worker reads).
    static constexpr std::uint64_t HINT_BYTES = 4 << 20;
    // Files found in memory one after the other that send the readers to sleep.
    static constexpr int WARM_RUN = 64;
    static constexpr int DESCRIPTORS_PER_READER = 4;

    // Up to `readers` readers, started at the first wait on the disk.
    ReadAhead(FileQueue& queue, int readers);
    virtual ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // A read waited on the disk. Any thread; cheap once the readers are awake.
    void OnDiskWait();
    // Ends the readers (the queue's Stop ends their waits for files) and waits for them.
    void Stop();

    // Readers that were started (for tests and benchmarks).
    int Started() const;

private:
    static void* Main(void* self);
    void StartReaders();
    void Read();
    bool AwaitWork();
    // Whether the file was in memory already; when it was not, it is being read.
    bool Hint(int fd, std::uint64_t size);
    void Warm(bool inMemory);

    FileQueue& m_queue;
    const int m_nReaders;
    std::atomic<bool> m_bAwake{false};
    std::atomic<int> m_nWarmRun{0};
    mutable std::mutex m_mutex;
    std::condition_variable m_cvWake;
    std::vector<pthread_t> m_threads;
    bool m_bStarted = false;
    int m_nStarted = 0;
    bool m_bStopped = false;
};

}  // namespace pelkin
