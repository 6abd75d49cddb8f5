/*
 * Parks and wakes workers by comparing each one's id with a shared active count. Control measures
 * a stretch of work, has WorkerLevel pick the next level from it, asks for more workers when that
 * level exceeds those started, then publishes it through SetLevel, which wakes parked workers. End
 * sets a flag that both waits test, so parked workers and Control return.
 */
#include "search/InFlight.h"

#include <time.h>

#include <algorithm>
#include <chrono>

namespace pelkin {

namespace {

double ProcessCpuSeconds()
{
    timespec now{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now) != 0)
        return 0;
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace

InFlight::InFlight(int base, int most)
    : m_nBase(base), m_nMost(std::max(base, most)), m_nActive(base), m_nPeak(base)
{
}

InFlight::~InFlight()
{
    End();
}

void InFlight::AwaitTurn(int id)
{
    // The usual case takes no lock. With 4 active, ids 0 to 3 pass and id 4 parks.
    if (id < m_nActive.load(std::memory_order_acquire) || Ended())
        return;
    std::unique_lock lock(m_mutex);
    m_cvParked.wait(lock, [&] { return Ended() || id < m_nActive.load(std::memory_order_relaxed); });
}

void InFlight::End()
{
    {
        // Changing the flag under the mutex keeps a waiter from testing its condition just before
        // the change and then sleeping through the notification.
        const std::lock_guard lock(m_mutex);
        m_bEnded.store(true, std::memory_order_relaxed);
    }
    m_cvParked.notify_all();
    m_cvControl.notify_all();
}

void InFlight::SetLevel(int level)
{
    {
        const std::lock_guard lock(m_mutex);
        m_nActive.store(level, std::memory_order_release);
    }
    m_nPeak.store(std::max(m_nPeak.load(std::memory_order_relaxed), level), std::memory_order_relaxed);
    m_cvParked.notify_all();
}

void InFlight::Control(const std::function<int(int)>& start, const std::function<Sample(int)>& sample)
{
    using Clock = std::chrono::steady_clock;
    WorkerLevel level(m_nBase, m_nMost);
    int started = m_nBase;
    std::unique_lock lock(m_mutex);
    while (!Ended()) {
        const Clock::time_point from = Clock::now();
        const double cpuFrom = ProcessCpuSeconds();
        const std::uint64_t doneFrom = m_nDone.load(std::memory_order_relaxed);
        double busySum = 0;
        int heldWaitingSum = 0;
        int samples = 0;
        for (;;) {
            m_cvControl.wait_for(lock, std::chrono::milliseconds(SAMPLE_MS), [this] { return Ended(); });
            if (Ended())
                return;
            const Sample now = sample(level.Level());
            busySum += now.busy;
            heldWaitingSum += now.heldWaiting;
            ++samples;
            const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - from).count();
            const std::uint64_t done = m_nDone.load(std::memory_order_relaxed) - doneFrom;
            if (elapsed >= MAX_STRETCH_MS || (elapsed >= MIN_STRETCH_MS && done >= MIN_DONE))
                break;
        }
        WorkerLevel::Stretch stretch;
        stretch.seconds = std::chrono::duration<double>(Clock::now() - from).count();
        stretch.done = m_nDone.load(std::memory_order_relaxed) - doneFrom;
        stretch.cpuSeconds = ProcessCpuSeconds() - cpuFrom;
        // The loop samples before it can break, so the divisor is at least 1.
        stretch.busyWorkers = busySum / samples;
        stretch.heldWaiting = static_cast<double>(heldWaitingSum) / samples;
        const int next = level.Next(stretch);
        // `started` does not fall with the level: after 8 started, going down to 4 and back to 8
        // only wakes parked workers.
        if (next > started) {
            lock.unlock();
            started = start(next);
            lock.lock();
            if (started < next)
                level.Cap(started);
        }
        // SetLevel locks this same non-recursive mutex, so holding it here would deadlock.
        lock.unlock();
        SetLevel(level.Level());
        lock.lock();
    }
}

}  // namespace pelkin
