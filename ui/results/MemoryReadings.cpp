/*
 * Turns what the kernel reports as text, and what getrlimit returns, into byte counts or empty
 * optionals. Read takes the system's figure first, then finds the process's own cgroup path, from
 * which CgroupRoom climbs towards the root, and last pairs two soft limits with the usage in
 * /proc/self/status. A file that cannot be opened reads as empty text, in which the parsers find
 * nothing, so a failure and an absent value come out alike.
 */
#include "ui/results/MemoryReadings.h"

#include <sys/resource.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <string_view>

namespace pelkin {

namespace {

std::string FileText(const std::string& path)
{
    std::ifstream file(path);
    std::ostringstream text;
    // Copied to the end of the stream rather than by size, since files under /proc report a size
    // of 0.
    text << file.rdbuf();
    return text.str();
}

std::optional<std::uint64_t> Number(std::string_view text)
{
    // from_chars takes no leading blanks, and the kernel pads its columns with them.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // What follows the digits is ignored: "8000 kB" gives 8000, while "max" or a number beyond 64
    // bits gives nothing.
    if (error != std::errc() || end == text.data())
        return std::nullopt;
    return value;
}

// A "Name: N kB" line of /proc/meminfo or /proc/self/status, in bytes.
std::optional<std::uint64_t> KibField(const std::string& text, std::string_view name)
{
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line(text.data() + at, end - at);
        // The colon must follow at once, so that a name does not match a longer one that starts
        // with it.
        if (line.size() > name.size() && line.substr(0, name.size()) == name && line[name.size()] == ':') {
            if (const auto kib = Number(line.substr(name.size() + 1)))
                return *kib * 1024;
            return std::nullopt;
        }
        at = end + 1;
    }
    return std::nullopt;
}

std::optional<std::uint64_t> SoftLimit(int resource)
{
    rlimit limit{};
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::nullopt;
    return static_cast<std::uint64_t>(limit.rlim_cur);
}

// The path of the process's cgroup in the unified (v2) hierarchy: its "0::" line.
std::optional<std::string> OwnCgroup()
{
    const std::string text = FileText("/proc/self/cgroup");
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        if (text.compare(at, 3, "0::") == 0)
            return text.substr(at + 3, end - at - 3);
        at = end + 1;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::uint64_t> MemoryReadings::CgroupRoom(const std::string& cgroupRoot, std::string cgroupPath)
{
    std::optional<std::uint64_t> room;
    // The own cgroup and each one above it may set a limit; the root sets none.
    while (!cgroupPath.empty() && cgroupPath != "/") {
        const std::string folder = cgroupRoot + cgroupPath;
        const auto max = Number(FileText(folder + "/memory.max"));  // "max": no limit
        const auto current = Number(FileText(folder + "/memory.current"));
        // A level that lacks either number sets no bound. Usage above the limit counts as 0 left,
        // where the unsigned difference would wrap.
        if (max && current) {
            const std::uint64_t left = *max > *current ? *max - *current : 0;
            // The tightest level wins: 200 left in the own cgroup and 100 in its parent give 100.
            room = room ? std::min(*room, left) : left;
        }
        // "/a/b" becomes "/a", then an empty path, which ends the loop.
        cgroupPath.resize(cgroupPath.rfind('/') == std::string::npos ? 0 : cgroupPath.rfind('/'));
    }
    return room;
}

MemoryReadings MemoryReadings::Read()
{
    MemoryReadings readings;
    readings.available = KibField(FileText("/proc/meminfo"), "MemAvailable");
    if (const auto cgroup = OwnCgroup())
        readings.cgroupRoom = CgroupRoom("/sys/fs/cgroup", *cgroup);
    const std::string status = FileText("/proc/self/status");
    readings.addressLimit = SoftLimit(RLIMIT_AS);
    readings.addressUsed = KibField(status, "VmSize").value_or(0);
    readings.dataLimit = SoftLimit(RLIMIT_DATA);
    readings.dataUsed = KibField(status, "VmData").value_or(0);
    return readings;
}

}  // namespace pelkin
