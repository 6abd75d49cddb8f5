// Speed: one copy into mapped memory and one comparison of the path a row; nothing is read again later.
// Rows laid out on the search's threads stay in the chunks they were made in: storing one writes its record.
#include "ui/results/RowStore.h"

#include <cstring>
#include <functional>
#include <limits>

#include "search/RowSink.h"

namespace pelkin {

RowStore::RowStore()
{
    m_data.emplace(&m_arena);
}

bool RowStore::Append(std::string_view rowText, std::size_t firstFieldLength)
{
    // Counted before MakeRow, which may add a first field, so that a failed push_back can be
    // undone to this count.
    const std::size_t firstFields = FirstFieldCount();
    Row row;
    if (!MakeRow(rowText, firstFieldLength, row))
        return false;
    try {
        m_data->rows.push_back(row);
    } catch (...) {
        ForgetFirstFieldsFrom(firstFields);  // out of memory: the store stays as it was
        throw;
    }
    return true;
}

bool RowStore::Insert(std::size_t index, std::string_view rowText, std::size_t firstFieldLength)
{
    const std::size_t firstFields = FirstFieldCount();
    Row row;
    if (index > Size() || !MakeRow(rowText, firstFieldLength, row))
        return false;
    try {
        m_data->rows.insert(m_data->rows.begin() + static_cast<std::ptrdiff_t>(index), row);
    } catch (...) {
        ForgetFirstFieldsFrom(firstFields);
        throw;
    }
    return true;
}

void RowStore::ForgetFirstFieldsFrom(std::size_t count)
{
    m_data->firstFields.resize(count);
}

bool RowStore::MakeRow(std::string_view rowText, std::size_t firstFieldLength, Row& row)
{
    if (rowText.size() >= std::numeric_limits<std::uint32_t>::max())
        return false;
    const std::size_t end = FirstFieldEnd(rowText, firstFieldLength);
    const std::string_view rest = end < rowText.size() ? Copy(rowText.substr(end + 1)) : std::string_view();
    row.rest = rest.data();
    row.restLength = static_cast<std::uint32_t>(rest.size());
    // Comes last: a copy that runs out of memory leaves no new first field, so the callers need to
    // guard just their own insertion.
    row.firstField = FirstFieldIndex(rowText.substr(0, end), false);
    return true;
}

std::size_t RowStore::FirstFieldEnd(std::string_view rowText, std::size_t firstFieldLength)
{
    // With | as separator, "a|b|c" and length 3 give the first field "a|b"; at length 2 stands b,
    // so the search decides and finds 1. FIRST_FIELD_FOUND is beyond the text and fails both
    // tests.
    if (firstFieldLength == rowText.size() ||
        (firstFieldLength < rowText.size() && rowText[firstFieldLength] == FIELD_SEPARATOR))
        return firstFieldLength;
    return std::min(rowText.find(FIELD_SEPARATOR), rowText.size());
}

std::uint32_t RowStore::FirstFieldIndex(std::string_view first, bool kept)
{
    // The rows of one file come together: their path is kept once.
    std::pmr::deque<std::string_view>& firstFields = m_data->firstFields;
    // Compares with the last entry alone, so the paths a, a, b, a get the indices 0, 0, 1, 2. An
    // inserted row is also compared with that entry, not with its neighbours.
    if (firstFields.empty() || firstFields.back() != first)
        firstFields.push_back(kept ? first : Copy(first));
    return static_cast<std::uint32_t>(firstFields.size() - 1);
}

std::string_view RowStore::Copy(std::string_view bytes)
{
    if (bytes.empty())
        return {};
    auto* copy = static_cast<char*>(m_arena.allocate(bytes.size(), 1));
    std::memcpy(copy, bytes.data(), bytes.size());
    m_mapped.Reached(copy + bytes.size());
    m_bytesCopied += bytes.size();
    return {copy, bytes.size()};
}

bool RowStore::LayOut(std::string_view rowText, std::size_t firstFieldLength, bool sameFile, std::string& out)
{
    // Below 2^31 the length leaves the head's top bit free for WITH_FIRST_FIELD.
    if (rowText.empty() || rowText.size() >= WITH_FIRST_FIELD)
        return false;
    const std::size_t end = FirstFieldEnd(rowText, firstFieldLength);
    const std::string_view rest = end < rowText.size() ? rowText.substr(end + 1) : std::string_view();
    const auto append32 = [&out](std::size_t value) {
        const auto word = static_cast<std::uint32_t>(value);
        out.append(reinterpret_cast<const char*>(&word), sizeof word);
    };
    // "ab|cde" becomes the head 0x80000003, the length 2, "ab" and "cde", 13 bytes; with
    // `sameFile` it is the head 3 and "cde", 7 bytes. The separator is left out.
    append32(rest.size() | (sameFile ? 0 : WITH_FIRST_FIELD));
    if (!sameFile) {
        append32(end);
        out.append(rowText.substr(0, end));
    }
    out.append(rest);
    return true;
}

void RowStore::AddLaidOut(std::string_view laidOut, std::size_t rows)
{
    // The records will point into these bytes, so a run from elsewhere is copied once as a whole
    // before its rows are read.
    if (!InKeptChunk(laidOut))
        laidOut = Copy(laidOut);
    std::size_t stored = 0;
    while (stored < rows && AddLaidOutRow(laidOut))
        ++stored;
}

bool RowStore::AddLaidOutRow(std::string_view& laidOut)
{
    std::uint32_t word = 0;
    const auto take32 = [&laidOut, &word] {
        if (laidOut.size() < sizeof word)
            return false;
        std::memcpy(&word, laidOut.data(), sizeof word);
        laidOut.remove_prefix(sizeof word);
        return true;
    };
    if (!take32())
        return false;
    // Both parts of the head are taken now, since reading the first field's length overwrites
    // `word`.
    const std::uint32_t restLength = word & ~WITH_FIRST_FIELD;
    const bool withFirstField = (word & WITH_FIRST_FIELD) != 0;
    // Serves the undo below and gives the path for a row without its own: the one kept last. A run
    // starting with such a row must therefore directly follow the rows it was laid out after.
    const std::size_t firstFields = FirstFieldCount();
    std::string_view first;
    if (withFirstField && take32()) {
        first = laidOut.substr(0, word);
        laidOut.remove_prefix(first.size());
    }
    // A row without its first field has that of the row before (none before: an empty one).
    const std::uint32_t firstField = withFirstField || firstFields == 0 ? FirstFieldIndex(first, true)
                                                                         : static_cast<std::uint32_t>(firstFields - 1);
    const std::string_view rest = laidOut.substr(0, restLength);
    laidOut.remove_prefix(rest.size());
    const Row row{rest.empty() ? nullptr : rest.data(), static_cast<std::uint32_t>(rest.size()), firstField};
    try {
        m_data->rows.push_back(row);
    } catch (...) {
        ForgetFirstFieldsFrom(firstFields);
        throw;
    }
    m_mapped.Reached(reinterpret_cast<const char*>(&m_data->rows.back() + 1));
    return true;
}

std::size_t RowStore::BytesHeld() const
{
    return m_bytesCopied + Size() * sizeof(Row) + FirstFieldCount() * sizeof(std::string_view) +
           m_data->chunks.size() * sizeof(std::string);
}

std::size_t RowStore::LaidOutCost(std::string_view laidOut, std::size_t rows) const
{
    return (InKeptChunk(laidOut) ? 0 : laidOut.size()) + rows * sizeof(Row);
}

std::size_t RowStore::RowCost(std::string_view rowText)
{
    // An upper bound: it counts the separator, which is not copied, and a first-field entry even
    // if the path is already kept.
    return rowText.size() + sizeof(Row) + sizeof(std::string_view);
}

bool RowStore::InKeptChunk(std::string_view bytes) const
{
    // std::less orders pointers into unrelated buffers, which a plain < does not promise.
    const std::less<const char*> before;
    return !m_keptChunk.empty() && !before(bytes.data(), m_keptChunk.data()) &&
           !before(m_keptChunk.data() + m_keptChunk.size(), bytes.data() + bytes.size());
}

std::string_view RowStore::KeepChunk(std::string& chunk)
{
    // A buffer mostly unused would cost more than copying its bytes.
    if (chunk.size() < KEPT_CHUNK_MIN || chunk.size() < chunk.capacity() - chunk.capacity() / 8) {
        // With a capacity of 32768, 28672 bytes are kept and 28671 are not. Bytes not kept stay in
        // the caller's buffer, which must live until AddLaidOut has copied them.
        m_keptChunk = {};
        return chunk;
    }
    m_data->chunks.push_back(std::move(chunk));
    // Taken from the stored string, as `chunk` has been moved from. Adding at a deque's end leaves
    // its elements in place, so rows in earlier chunks keep their bytes.
    m_keptChunk = m_data->chunks.back();
    m_bytesCopied += m_data->chunks.back().capacity();
    return m_keptChunk;
}

std::string_view RowStore::Field(std::size_t index, std::size_t field) const
{
    const Row& row = m_data->rows[index];
    // Kept apart because it may hold separators; the other fields count from the rest, so field 2
    // of "p|x|y" is field 1 of "x|y".
    if (field == 0)
        return m_data->firstFields[row.firstField];
    return FieldAt(row.Rest(), field - 1);
}

void RowStore::Clear()
{
    m_keptChunk = {};
    m_bytesCopied = 0;
    // The records live in the arena, so they are destroyed before it is released, then made anew,
    // since the other methods use m_data unchecked.
    m_data.reset();
    m_arena.release();
    m_data.emplace(&m_arena);
}

std::vector<std::string_view> RowStore::SplitFields(std::string_view text)
{
    std::vector<std::string_view> fields;
    for (;;) {
        const std::size_t separator = text.find(FIELD_SEPARATOR);
        // Empty fields count: "a||b" gives three, and an empty text gives one.
        fields.push_back(text.substr(0, separator));
        if (separator == std::string_view::npos)
            return fields;
        text.remove_prefix(separator + 1);
    }
}

std::string_view RowStore::FieldAt(std::string_view text, std::size_t field)
{
    for (; field > 0; --field) {
        const std::size_t separator = text.find(FIELD_SEPARATOR);
        if (separator == std::string_view::npos)
            return {};
        text.remove_prefix(separator + 1);
    }
    return text.substr(0, text.find(FIELD_SEPARATOR));
}

}  // namespace pelkin
