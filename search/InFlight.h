#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>

#include "search/WorkerLevel.h"

namespace pelkin {

// Keeps as many of a parallel search's workers running as the file system rewards
// (see WorkerLevel): its control thread, which only waits, measures each stretch
// (the work the workers report done, the process's CPU time, how many workers are
// busy) and starts more workers or parks the last ones. A parked worker waits
// between two pieces of work, holding no file and no folder, until it is let run
// again or the run ends.
class InFlight {
public:
    // A stretch lasts at least MIN_STRETCH and MIN_DONE pieces of work, at most MAX_STRETCH;
    // the busy workers are sampled every SAMPLE.
    static constexpr int SAMPLE_MS = 5;
    static constexpr int MIN_STRETCH_MS = 20;
    static constexpr int MAX_STRETCH_MS = 250;
    static constexpr std::uint64_t MIN_DONE = 64;

    // `base` workers run from the start, at most `most` ever.
    InFlight(int base, int most);
    virtual ~InFlight();
    InFlight(const InFlight&) = delete;
    InFlight& operator=(const InFlight&) = delete;

    // Whether more workers than `base` may ever run (else no control thread is needed).
    bool MayGrow() const { return m_nMost > m_nBase; }

    // Worker `id` (0, 1, ...), before each piece of work: waits while it is parked.
    // Returns at once when the run has ended.
    void AwaitTurn(int id);
    // A worker completed `count` pieces of work (listings or files).
    void AddDone(std::size_t count) { m_nDone.fetch_add(count, std::memory_order_relaxed); }

    // What the control thread samples: of the first `level` workers, how many are busy
    // (neither waiting for work nor for room for rows), and how many wait for room.
    struct Sample {
        int busy = 0;
        int heldWaiting = 0;
    };
    // The control thread's body, until End: `start(n)` is to have workers 0 to n - 1
    // started and return how many are; `sample(level)` tells what the workers do now.
    void Control(const std::function<int(int)>& start, const std::function<Sample(int)>& sample);
    // Ends Control and every wait of a parked worker. Any thread.
    void End();

    // The most workers that were let run at once.
    int PeakLevel() const { return m_nPeak.load(std::memory_order_relaxed); }

private:
    bool Ended() const { return m_bEnded.load(std::memory_order_relaxed); }
    void SetLevel(int level);

    const int m_nBase;
    const int m_nMost;
    std::atomic<int> m_nActive;
    std::atomic<int> m_nPeak;
    std::atomic<std::uint64_t> m_nDone{0};
    std::atomic<bool> m_bEnded{false};
    std::mutex m_mutex;
    std::condition_variable m_cvParked;
    std::condition_variable m_cvControl;
};

}  // namespace pelkin
