#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pelkin::fuzz {

// Printable form of arbitrary bytes: C escapes for everything outside 0x20..0x7E.
std::string Escaped(std::string_view bytes);

// Prints what differs between the engine's and the oracle's answer and aborts,
// so that libFuzzer keeps the input as a crash artifact.
[[noreturn]] void ReportMismatch(std::string_view what, const std::vector<std::string>& got,
                                 const std::vector<std::string>& want);

}  // namespace pelkin::fuzz
