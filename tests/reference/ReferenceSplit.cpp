#include "tests/reference/ReferenceSplit.h"

namespace pelkin::reference {

std::vector<std::string> ReferenceSplitFields(std::string_view text)
{
    std::vector<std::string> fields(1);
    for (char c : text) {
        if (c == '\x01')
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

}  // namespace pelkin::reference
