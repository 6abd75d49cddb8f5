#pragma once

#include <cstddef>
#include <cstdint>

#include "ui/results/MemoryReadings.h"

namespace pelkin {

// How much memory a search's rows may take in the list, so that the window never asks
// for more than the system can give without swapping or its out-of-memory killer: the
// least room of the memory available, the cgroup's limit and the process's limits on
// address space and data, each less a reserve for the search's own memory (its
// collected paths, the rows it holds back, its threads) and for the rest of the system.
class RowMemoryBudget {
public:
    // Kept back of each room: this much, and an eighth of the room besides.
    static constexpr std::uint64_t RESERVE = std::uint64_t{128} << 20;

    static std::size_t From(const MemoryReadings& readings);
    // The budget as the system stands now.
    static std::size_t Now() { return From(MemoryReadings::Read()); }

private:
    // What a room leaves for the rows once the reserve is kept back.
    static std::uint64_t LeftOf(std::uint64_t room);
};

}  // namespace pelkin
