/*
 * Turns the memory readings into a row budget by taking the least of the rooms that could be read,
 * each first cut by its reserve.
 */
#include "ui/results/RowMemoryBudget.h"

#include <algorithm>
#include <limits>

namespace pelkin {

std::uint64_t RowMemoryBudget::LeftOf(std::uint64_t room)
{
    // A room of 1024 MiB keeps back 128 + 128 and leaves 768; one of 128 MiB leaves 0 instead of
    // wrapping.
    const std::uint64_t reserve = RESERVE + room / 8;
    return room > reserve ? room - reserve : 0;
}

std::size_t RowMemoryBudget::From(const MemoryReadings& readings)
{
    std::uint64_t budget = std::numeric_limits<std::size_t>::max();
    const auto within = [&budget](std::uint64_t room) { budget = std::min(budget, LeftOf(room)); };
    if (readings.available)
        within(*readings.available);
    if (readings.cgroupRoom)
        within(*readings.cgroupRoom);
    if (readings.addressLimit)
        within(*readings.addressLimit > readings.addressUsed ? *readings.addressLimit - readings.addressUsed : 0);
    if (readings.dataLimit)
        within(*readings.dataLimit > readings.dataUsed ? *readings.dataLimit - readings.dataUsed : 0);
    return static_cast<std::size_t>(budget);
}

}  // namespace pelkin
