/*
 * Builds the version string table on first request and answers key lookups by scanning that same
 * table.
 */
#include "ui/resources/VersionInfo.h"

#include <vector>

#include "ui/resources/MakerInfo.h"
#include "pelkin/Version.h"

namespace pelkin {

namespace {

// "1, 0, 0, 1": the version numbers as the string table writes them.
std::string CommaVersion()
{
    return std::to_string(kVersionMajor) + ", " + std::to_string(kVersionMinor) + ", " +
           std::to_string(kVersionPatch) + ", " + std::to_string(kVersionTweak);
}

// Keys are string views, so each must outlive the table, as these literals do.
std::vector<VersionString> MakeTable()
{
    return {
        {"Comments", kMakerName},
        {"CompanyName", kMakerName},
        {"FileDescription", "Pelkin Application"},
        {"FileVersion", CommaVersion()},
        {"InternalName", "Pelkin"},
        {"LegalCopyright", kLegalNotice},
        {"LegalTrademarks", kMakerName},
        {"OriginalFilename", "Pelkin.EXE"},
        {"PrivateBuild", "1.0"},
        {"ProductName", "Pelkin Application"},
        {"ProductVersion", CommaVersion()},
        {"SpecialBuild", "1.0"},
    };
}

}  // namespace

std::span<const VersionString> VersionStrings()
{
    // Being static, the table outlives the call, which keeps the returned span valid.
    static const std::vector<VersionString> table = MakeTable();
    return table;
}

std::string VersionValue(std::string_view key)
{
    for (const VersionString& entry : VersionStrings()) {
        // The match is exact and case-sensitive: "FileVersion" is found, "fileversion" falls
        // through to the empty string.
        if (entry.key == key)
            return entry.value;
    }
    return {};
}

}  // namespace pelkin
