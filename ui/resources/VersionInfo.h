#pragma once

#include <span>
#include <string>
#include <string_view>

// The program's version block: the fixed values and the string table, in the
// order it is stored. The version numbers come from the build's one version.
namespace pelkin {

struct VersionString {
    std::string_view key;
    std::string value;
};

// Fixed part of the version block.
inline constexpr unsigned kVersionFlagsMask = 0x3F;
inline constexpr unsigned kVersionFlags = 0x28;  // private build, special build
inline constexpr unsigned kVersionLanguage = 0x0409;
inline constexpr unsigned kVersionCodePage = 1200;

// The string table "040904b0", keys in their stored order.
std::span<const VersionString> VersionStrings();

// The value stored under a key of the string table; empty when there is none.
std::string VersionValue(std::string_view key);

}  // namespace pelkin
