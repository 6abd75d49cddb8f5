#include "tests/fuzz/FuzzReport.h"

#include <cstdio>
#include <cstdlib>

namespace pelkin::fuzz {

std::string Escaped(std::string_view bytes)
{
    std::string out;
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

namespace {

void PrintList(const char* name, const std::vector<std::string>& items)
{
    std::fprintf(stderr, "%s (%zu):\n", name, items.size());
    for (const auto& item : items)
        std::fprintf(stderr, "  \"%s\"\n", Escaped(item).c_str());
}

}  // namespace

void ReportMismatch(std::string_view what, const std::vector<std::string>& got,
                    const std::vector<std::string>& want)
{
    std::fprintf(stderr, "MISMATCH: %s\n", Escaped(what).c_str());
    PrintList("engine", got);
    PrintList("reference", want);
    std::abort();
}

}  // namespace pelkin::fuzz
