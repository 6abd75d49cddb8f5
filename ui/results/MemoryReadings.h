#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pelkin {

// What the system says of the memory this process may still take; a limit that is
// not set, or could not be read, is empty.
struct MemoryReadings {
    std::optional<std::uint64_t> available{};  // MemAvailable: without swapping out
    // Of the process's cgroup (v2) and each cgroup above it: memory.max less memory.current.
    std::optional<std::uint64_t> cgroupRoom{};
    std::optional<std::uint64_t> addressLimit{};  // RLIMIT_AS (soft)
    std::uint64_t addressUsed = 0;                // VmSize
    std::optional<std::uint64_t> dataLimit{};     // RLIMIT_DATA (soft)
    std::uint64_t dataUsed = 0;                   // VmData

    // Read now from /proc, /sys/fs/cgroup and the resource limits.
    static MemoryReadings Read();
    // The room of the cgroup at `cgroupPath` (below `cgroupRoot`) and of those above it.
    static std::optional<std::uint64_t> CgroupRoom(const std::string& cgroupRoot, std::string cgroupPath);
};

}  // namespace pelkin
