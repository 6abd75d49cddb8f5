// WildcardMatch against the dynamic-programming oracle. The input is the
// pattern, a NUL, then the text; short patterns are also tried against the
// text repeated to several kilobytes, where backtracking costs show.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "search/WildcardMatch.h"
#include "tests/fuzz/FuzzReport.h"
#include "tests/reference/ReferenceWildcard.h"
#include "tests/support/Escaped.h"

namespace {

constexpr size_t kLongText = 8192;

void Check(const std::string& pattern, const std::string& text)
{
    bool got = pelkin::WildcardMatch(pattern.c_str(), text.c_str());
    bool want = pelkin::reference::ReferenceWildcardMatch(pattern, text);
    if (got != want) {
        pelkin::fuzz::ReportMismatch("WildcardMatch(\"" + pelkin::test::Escaped(pattern) + "\", \"" +
                                         pelkin::test::Escaped(text) + "\")",
                                     {got ? "match" : "no match"}, {want ? "match" : "no match"});
    }
}

std::string Repeated(const std::string& unit, size_t length)
{
    std::string out;
    while (!unit.empty() && out.size() < length)
        out += unit;
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    size_t cut = input.find('\0');
    std::string pattern(input.substr(0, cut));
    std::string text(cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1));
    text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());

    Check(pattern, text);
    if (pattern.size() <= 32)
        Check(pattern, Repeated(text, kLongText));
    return 0;
}
