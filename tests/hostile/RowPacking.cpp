/*
 * Joins rows into one byte string and splits it again, keeping their order and empty rows, as long
 * as no row holds a NUL.
 */
#include "tests/hostile/RowPacking.h"

namespace pelkin::hostile {

std::string PackRows(const std::vector<std::string>& rows)
{
    std::string packed;
    for (const auto& row : rows) {
        packed += row;
        packed += '\0';
    }
    return packed;
}

std::vector<std::string> UnpackRows(std::string_view packed)
{
    std::vector<std::string> rows;
    size_t start = 0;
    while (start < packed.size()) {
        size_t end = packed.find('\0', start);
        // A tail without its NUL still becomes a row.
        if (end == std::string_view::npos)
            end = packed.size();
        rows.emplace_back(packed.substr(start, end - start));
        start = end + 1;
    }
    return rows;
}

}  // namespace pelkin::hostile
