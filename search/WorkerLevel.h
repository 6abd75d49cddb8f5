#pragma once

#include <cstdint>
#include <optional>

namespace pelkin {

// How many workers a parallel search keeps running, decided stretch by stretch from
// what they got done. While the running workers mostly wait (on a share, for the
// network: together they use less than half a CPU each) and none waits for room for
// its rows (then the output is what limits, and more workers would only hold more
// files), the count doubles; the new count stays when the work done per second rose
// by a tenth or more with it, else the count goes back and is not raised again for
// COOLDOWN stretches. On a local disk or
// in the page cache the workers keep their CPUs busy and the count stays where it
// started; on a share with latency it climbs to as many requests in flight as the
// share serves faster. No thread here: InFlight feeds it.
class WorkerLevel {
public:
    // What the workers did in one stretch of time at the current level.
    struct Stretch {
        double seconds = 0;
        std::uint64_t done = 0;   // listings and files completed
        double cpuSeconds = 0;    // CPU time the process used
        double busyWorkers = 0;   // running workers neither waiting for work nor for room for rows, on average
        double heldWaiting = 0;   // workers waiting for room for their rows, on average
    };

    static constexpr double WAITING_SHARE = 0.5;
    static constexpr double GAIN = 1.1;
    static constexpr int COOLDOWN = 8;

    // Starts at `base` workers, never goes beyond `most` (nor below `base`).
    WorkerLevel(int base, int most);

    int Level() const { return m_nLevel; }
    // The level for the next stretch, after `stretch` ran at Level().
    int Next(const Stretch& stretch);
    // No more than `most` workers can be had (a thread failed to start).
    void Cap(int most);

private:
    static bool Waited(const Stretch& stretch);

    const int m_nBase;
    int m_nMost;
    int m_nLevel;
    std::optional<int> m_probeFrom;  // the level before the last rise, while it is on trial
    double m_rateBefore = 0;         // work done per second before that rise
    int m_nCooldown = 0;
};

}  // namespace pelkin
