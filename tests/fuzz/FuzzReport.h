#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pelkin::fuzz {

// Prints what differs between the engine's and the oracle's answer and aborts,
// so that libFuzzer keeps the input as a crash artifact.
[[noreturn]] void ReportMismatch(std::string_view what, const std::vector<std::string>& got,
                                 const std::vector<std::string>& want);

}  // namespace pelkin::fuzz
