#include "search/ScanPlan.h"

#include "search/CaseFold.h"

namespace pelkin {

namespace {

// The longest run of ASCII bytes in `text` (the first of equal runs).
std::string_view LongestAsciiRun(std::string_view text)
{
    std::string_view best;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) {
            continue;
        }
        if (i - start > best.size()) {
            best = text.substr(start, i - start);
        }
        start = i + 1;
    }
    return best;
}

// The longest part of `run` without the letters 'i' and 'k' (the first of equal parts).
std::string_view LongestPartWithoutIK(std::string_view run)
{
    std::string_view best;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= run.size(); ++i) {
        if (i < run.size() && run[i] != 'i' && run[i] != 'k') {
            continue;
        }
        if (i - start > best.size()) {
            best = run.substr(start, i - start);
        }
        start = i + 1;
    }
    return best;
}

// Shortest anchor worth giving up the watch for U+0130 and U+212A.
constexpr std::size_t MIN_ANCHOR_WITHOUT_WATCH = 3;

}  // namespace

std::optional<ScanPlan> MakeScanPlan(std::string_view findText, bool matchCase)
{
    if (findText.find_first_of(std::string_view("\r\n\x1A", 3)) != std::string_view::npos) {
        return std::nullopt;
    }
    ScanPlan plan;
    if (matchCase) {
        plan.anchorText.assign(findText);
        return plan;
    }
    // Folding keeps ASCII in ASCII and turns only U+0130 and U+212A from non-ASCII
    // into ASCII ('i' and 'k'), so the folded find text's ASCII run can be looked for
    // in the raw bytes, letters in either case.
    std::string folded;
    FoldCase(findText, folded);
    const std::string_view run = LongestAsciiRun(folded);
    const std::string_view part = LongestPartWithoutIK(run);
    plan.ignoreAsciiCase = true;
    // An 'i' or 'k' of the folded text may come from U+0130 or U+212A in the file: an
    // anchor without them needs no watch for those two characters.
    if (part.size() == run.size() || part.size() >= MIN_ANCHOR_WITHOUT_WATCH) {
        plan.anchorText.assign(part);
    } else {
        plan.anchorText.assign(run);
        plan.watchFoldToAscii = true;
    }
    return plan;
}

}  // namespace pelkin
