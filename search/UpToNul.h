#pragma once

#include <cstring>
#include <string_view>

namespace pelkin {

// What the system sees of a text handed over as a C string, and what the matcher
// sees of a piece: everything before its first NUL byte.
inline std::string_view UpToNul(std::string_view text)
{
    const void* nul = std::memchr(text.data(), '\0', text.size());
    return nul != nullptr ? text.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - text.data()))
                          : text;
}

}  // namespace pelkin
