#pragma once

// Who makes Pelkin: the one place for the maker's name, addresses and notice,
// shown in the About box, the version strings and the desktop metadata.
namespace pelkin {

inline constexpr const char* kMakerName = "Pelkin developers";
inline constexpr const char* kMakerWebAddress = "https://pelkin.example.org";
inline constexpr const char* kMakerMailAddress = "pelkin@example.org";
// The About box's notice line: year of release and maker.
inline constexpr const char* kNoticeLine = "(c) 2026 Pelkin developers";
// The legal notice of the version strings.
inline constexpr const char* kLegalNotice = "Copyright (C) 2026 Pelkin developers";

}  // namespace pelkin
