#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelkin {

// How the block scanner narrows a file down to the pieces worth testing exactly.
// Every piece that can match must hold `anchorText` (in raw bytes, ASCII letters
// in either case when ignoreAsciiCase); only those pieces are tested.
struct ScanPlan {
    // Empty: no narrowing, every piece is tested.
    std::string anchorText;
    bool ignoreAsciiCase = false;
    // A stretch of text holding a character whose lower case is ASCII
    // (U+0130 or U+212A) has every piece tested, since folding may create the anchor.
    bool watchFoldToAscii = false;
};

// The plan for a find text as searched (it holds no NUL: see AsSearched), or none when no anchor can
// narrow the search: a find text holding CR, LF or 0x1A must be matched against
// the translated pieces themselves, so every piece is tested.
std::optional<ScanPlan> MakeScanPlan(std::string_view findText, bool matchCase);

}  // namespace pelkin
