// The result list's field splitting against the reference split: every field
// of a random row text, and the stored row read back field by field, also when
// stored with the length of its first field (at a separator, or the whole text).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "search/RowSink.h"
#include "tests/fuzz/FuzzReport.h"
#include "tests/reference/ReferenceSplit.h"
#include "ui/results/RowStore.h"

namespace {

// The text stored with its first field ending at `length`: that field, then the
// reference split of what follows the separator there.
void CheckGivenFirstField(std::string_view text, std::size_t length)
{
    std::vector<std::string> want = pelkin::reference::ReferenceFieldsGivenFirst(text, length);
    pelkin::RowStore store;
    store.Append("before");
    store.Append(text, length);
    std::vector<std::string> stored;
    for (size_t i = 0; i < want.size() + 2; ++i)
        stored.emplace_back(store.Field(1, i));
    want.resize(want.size() + 2);
    if (stored != want)
        pelkin::fuzz::ReportMismatch("Field(1, i) of \"" + std::string(text) + "\" with a first field of " +
                                         std::to_string(length) + " bytes",
                                     stored, want);
}

// Every first few separators, and the end, as the first field's end.
void CheckGivenFirstFields(std::string_view text)
{
    int tried = 0;
    for (std::size_t at = text.find(pelkin::FIELD_SEPARATOR); at != std::string_view::npos && tried < 8;
         at = text.find(pelkin::FIELD_SEPARATOR, at + 1), ++tried)
        CheckGivenFirstField(text, at);
    CheckGivenFirstField(text, text.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> want = pelkin::reference::ReferenceSplitFields(text);

    std::vector<std::string> split;
    for (std::string_view field : pelkin::RowStore::SplitFields(text))
        split.emplace_back(field);
    if (split != want)
        pelkin::fuzz::ReportMismatch("SplitFields(\"" + std::string(text) + "\")", split, want);

    pelkin::RowStore store;
    store.Append("before");
    store.Append(text);
    std::vector<std::string> stored;
    for (size_t i = 0; i < want.size() + 2; ++i)
        stored.emplace_back(store.Field(1, i));
    std::vector<std::string> wantStored = want;
    wantStored.resize(want.size() + 2);  // fields past the last one are empty
    if (stored != wantStored)
        pelkin::fuzz::ReportMismatch("Field(1, i) of \"" + std::string(text) + "\"", stored, wantStored);
    CheckGivenFirstFields(text);
    return 0;
}
