#include "tests/reference/ReferenceWildcard.h"

#include <vector>

namespace pelkin::reference {

bool ReferenceWildcardMatch(std::string_view pattern, std::string_view text)
{
    // row[j]: the pattern prefix read so far matches the first j bytes of text.
    std::vector<char> row(text.size() + 1, 0);
    row[0] = 1;
    for (char p : pattern) {
        std::vector<char> next(text.size() + 1, 0);
        if (p == '*') {
            char reached = 0;
            for (size_t j = 0; j <= text.size(); ++j) {
                reached = reached || row[j];
                next[j] = reached;
            }
        } else {
            for (size_t j = 1; j <= text.size(); ++j)
                next[j] = row[j - 1] && (p == '?' || p == text[j - 1]);
        }
        row.swap(next);
    }
    return row[text.size()] != 0;
}

}  // namespace pelkin::reference
