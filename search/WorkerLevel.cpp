/*
 * Next() settles a rise on trial before it considers another, so one that paid can lead straight
 * to the next doubling.
 */
#include "search/WorkerLevel.h"

#include <algorithm>

namespace pelkin {

WorkerLevel::WorkerLevel(int base, int most) : m_nBase(base), m_nMost(std::max(base, most)), m_nLevel(base) {}

int WorkerLevel::Next(const Stretch& stretch)
{
    const double rate = stretch.seconds > 0 ? static_cast<double>(stretch.done) / stretch.seconds : 0;
    if (m_probeFrom) {
        const int from = *m_probeFrom;
        m_probeFrom.reset();
        // The first comparison catches two rates of zero, which the second alone would pass as a
        // gain. From 100 per second, 109 sends the level back and 111 keeps it.
        if (rate <= m_rateBefore || rate < GAIN * m_rateBefore) {
            m_nLevel = from;
            m_nCooldown = COOLDOWN;
            return m_nLevel;
        }
    } else if (m_nCooldown > 0) {
        --m_nCooldown;
        return m_nLevel;
    }
    if (Waited(stretch) && m_nLevel < m_nMost) {
        m_rateBefore = rate;
        m_probeFrom = m_nLevel;
        m_nLevel = std::min(m_nMost, m_nLevel * 2);
    }
    return m_nLevel;
}

void WorkerLevel::Cap(int most)
{
    m_nMost = std::max(m_nBase, most);
    m_nLevel = std::min(m_nLevel, m_nMost);
    // After a rise from 8 to 16, a cap of 8 leaves nothing to judge; a cap of 12 keeps the trial.
    if (m_probeFrom && *m_probeFrom >= m_nLevel)
        m_probeFrom.reset();
}

// Whether the busy workers spent most of the stretch waiting rather than on a CPU,
// and not for room for rows.
bool WorkerLevel::Waited(const Stretch& stretch)
{
    return stretch.heldWaiting == 0 && stretch.busyWorkers >= 1 &&
           stretch.cpuSeconds < WAITING_SHARE * stretch.busyWorkers * stretch.seconds;
}

}  // namespace pelkin
