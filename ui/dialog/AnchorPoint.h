#pragma once

#include <cstdint>

namespace pelkin {

// A place in a dialog's client area: horizontal and vertical percentage of the
// client width and height (0 = left/top edge, 100 = right/bottom edge).
struct AnchorPoint {
    std::int32_t x;
    std::int32_t y;
    friend constexpr bool operator==(AnchorPoint, AnchorPoint) = default;
};

// Not a place: as the bottom-right anchor it means "the top-left anchor", so
// the control keeps its size and only moves.
inline constexpr AnchorPoint ANCHOR_NONE{-1, -1};
inline constexpr AnchorPoint ANCHOR_TOP_LEFT{0, 0};
inline constexpr AnchorPoint ANCHOR_TOP_CENTER{50, 0};
inline constexpr AnchorPoint ANCHOR_TOP_RIGHT{100, 0};
inline constexpr AnchorPoint ANCHOR_MIDDLE_LEFT{0, 50};
inline constexpr AnchorPoint ANCHOR_MIDDLE_CENTER{50, 50};
inline constexpr AnchorPoint ANCHOR_MIDDLE_RIGHT{100, 50};
inline constexpr AnchorPoint ANCHOR_BOTTOM_LEFT{0, 100};
inline constexpr AnchorPoint ANCHOR_BOTTOM_CENTER{50, 100};
inline constexpr AnchorPoint ANCHOR_BOTTOM_RIGHT{100, 100};

}  // namespace pelkin
