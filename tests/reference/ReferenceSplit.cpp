/*
 * Splits text at 0x01 into fields that own their bytes, either throughout or only after a first
 * field of known length.
 */
#include "tests/reference/ReferenceSplit.h"

#include <utility>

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

std::vector<std::string> ReferenceFieldsGivenFirst(std::string_view text, std::size_t firstFieldLength)
{
    std::vector<std::string> fields{std::string(text.substr(0, firstFieldLength))};
    // Equal lengths mean no separator follows; a separator as the last byte still adds one empty
    // field.
    if (firstFieldLength < text.size()) {
        for (std::string& field : ReferenceSplitFields(text.substr(firstFieldLength + 1)))
            fields.push_back(std::move(field));
    }
    return fields;
}

}  // namespace pelkin::reference
