#pragma once

// Who makes the program: shown in the About box and in the version information.
namespace pelkin {

inline constexpr const char* kMakerName = "Pelkin developers";
inline constexpr const char* kMakerWebAddress = "https://pelkin.example.org";
inline constexpr const char* kMakerMailAddress = "pelkin@example.org";
inline constexpr const char* kNoticeLine = "(c) 2026 Pelkin developers";

}  // namespace pelkin
