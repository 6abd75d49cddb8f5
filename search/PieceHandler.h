#pragma once

#include <cstdint>
#include <string_view>

namespace pelkin {

// What the block scanner asks about the pieces of a file and tells about them.
class PieceHandler {
public:
    virtual ~PieceHandler() = default;
    // Whether a line (a piece up to its first NUL byte) matches the find text.
    virtual bool Matches(std::string_view line) = 0;
    // A matching line, with its piece number (from 1); called in file order.
    virtual void OnMatch(std::int64_t number, std::string_view line) = 0;
};

}  // namespace pelkin
