// The result list's field splitting against the reference split: every field
// of a random row text, and the stored row read back field by field.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/fuzz/FuzzReport.h"
#include "tests/reference/ReferenceSplit.h"
#include "ui/RowStore.h"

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
    if (stored != wantStored || store.Row(1) != text)
        pelkin::fuzz::ReportMismatch("Field(1, i) of \"" + std::string(text) + "\"", stored, wantStored);
    return 0;
}
