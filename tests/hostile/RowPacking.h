#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pelkin::hostile {

// Rows as one string for the trip from a child process: each row ends in a
// NUL byte (a row text never holds one).
std::string PackRows(const std::vector<std::string>& rows);
std::vector<std::string> UnpackRows(std::string_view packed);

}  // namespace pelkin::hostile
