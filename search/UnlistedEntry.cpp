/*
 * Joins a path and an error number into one string around a NUL, and splits it again.
 */
#include "search/UnlistedEntry.h"

#include <charconv>

namespace pelkin {

std::string UnlistedEntry(std::string_view path, int error)
{
    std::string entry(path);
    entry += '\0';
    entry += std::to_string(error);
    return entry;
}

std::optional<std::pair<std::string_view, int>> ParseUnlistedEntry(std::string_view entry)
{
    const std::size_t nul = entry.find('\0');
    if (nul == std::string_view::npos)
        return std::nullopt;
    int error = 0;
    const char* const end = entry.data() + entry.size();
    const auto [at, failed] = std::from_chars(entry.data() + nul + 1, end, error);
    // The number must fill the rest: "12x" stops early and an empty one fails, so both are
    // refused.
    if (failed != std::errc() || at != end)
        return std::nullopt;
    return std::pair(entry.substr(0, nul), error);
}

}  // namespace pelkin
