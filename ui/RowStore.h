#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string_view>
#include <vector>

namespace pelkin {

// Holds the row texts of the result list compactly: every row's bytes, separators
// included, in a few large blocks that never move, and per row one small record.
// Appending never copies rows already stored; inserting elsewhere moves records only.
// The record also knows where the row's first separators are and whether the
// row is plain ASCII, so that its fields and their lengths are found without
// reading the row again. A row may come with the length of its first field, which
// then holds every byte up to there, separators included (a path holding 0x01).
class RowStore {
public:
    // A stored row: its bytes, and what was learnt of them as they were stored.
    class Record {
    public:
        // The whole row text as it was given, separators included. Valid until Clear().
        std::string_view Text() const { return {m_text, m_length}; }
        // Field `field`; empty when the row has fewer fields.
        std::string_view Field(std::size_t field) const;
        // At least the length of field `field`, without reading the bytes: exact
        // unless the row's second separator lies more than FAR_SEPARATOR bytes in.
        std::size_t FieldLengthBound(std::size_t field) const;
        // Every byte is printable ASCII, a tab or a separator between fields; a
        // line feed stands at most at the very end.
        bool IsPlainAscii() const { return (m_nLayout & PLAIN_ASCII) != 0; }
        // The row holds a tab somewhere.
        bool HasTab() const { return (m_nLayout & HAS_TAB) != 0; }
        // Field `field` without one line feed at its end, if it has one. For a
        // plain ASCII row, found without reading the bytes.
        std::string_view FieldWithoutLineFeed(std::size_t field) const
        {
            std::string_view bytes = Field(field);
            const bool endsRow = bytes.data() + bytes.size() == m_text + m_length;
            if (IsPlainAscii() ? endsRow && (m_nLayout & ENDS_WITH_LINE_FEED) != 0
                               : !bytes.empty() && bytes.back() == '\n')
                bytes.remove_suffix(1);
            return bytes;
        }

        // Offset of the first (0) or second (1) separator between fields; the row's
        // length when it has no such separator, npos when it lies beyond FAR_SEPARATOR.
        std::size_t SeparatorOffset(int which) const
        {
            const std::size_t offset = which == 0 ? FirstSeparator() : SecondSeparator();
            if (offset == FAR_SEPARATOR)
                return std::string_view::npos;
            return offset == NO_SEPARATOR ? m_length : offset;
        }

    private:
        friend class RowStore;
        std::size_t FirstSeparator() const { return m_nLayout & OFFSET_MASK; }
        std::size_t SecondSeparator() const { return (m_nLayout >> SECOND_SHIFT) & OFFSET_MASK; }
        bool HasMoreSeparators() const { return (m_nLayout & MORE_SEPARATORS) != 0; }
        // A far first separator whose offset was given, not found: it is kept in
        // the four bytes in front of the text.
        bool HasGivenFarFirst() const { return FirstSeparator() == FAR_SEPARATOR && SecondSeparator() == NO_SEPARATOR; }
        std::size_t GivenFarFirst() const
        {
            std::uint32_t offset;
            std::memcpy(&offset, m_text - sizeof offset, sizeof offset);
            return offset;
        }
        // The fields after the first, which ends at the far separator `first`.
        std::string_view FieldAfterFar(std::size_t first, std::size_t field) const
        {
            return field == 0 ? Text().substr(0, first) : FieldAt(Text().substr(first + 1), field - 1);
        }

        const char* m_text = nullptr;
        std::uint32_t m_length = 0;
        // The offsets of the first two separators (or NO_SEPARATOR, FAR_SEPARATOR)
        // in 14 bits each, and the flags below, in one word written once. A far
        // first separator is followed by a far second one, unless it was given
        // (HasGivenFarFirst).
        std::uint32_t m_nLayout = 0;
    };

    RowStore() = default;
    RowStore(const RowStore&) = delete;
    RowStore& operator=(const RowStore&) = delete;

    std::size_t Size() const { return m_rows.size(); }

    // Copies the row text after the last row. False (nothing stored) for a text
    // longer than 4 GiB - 1. `firstFieldLength`, when given, is the length of the
    // first field, whatever bytes it holds; the fields after it are split at every
    // separator. It is not taken (the first field ends at the first separator)
    // unless it is at most the text's length and a separator stands there.
    bool Append(std::string_view rowText, std::size_t firstFieldLength = FIRST_FIELD_FOUND);
    // Copies the row text in front of row `index` (at most Size()); false as Append.
    bool Insert(std::size_t index, std::string_view rowText, std::size_t firstFieldLength = FIRST_FIELD_FOUND);
    // The first field ends at the first separator.
    static constexpr std::size_t FIRST_FIELD_FOUND = std::string_view::npos;

    const Record& At(std::size_t index) const { return m_rows[index]; }
    // Calls visit(index, record) for the rows from `first` up to `end`, in order.
    template <typename Visit>
    void VisitRows(std::size_t first, std::size_t end, Visit visit) const
    {
        auto record = m_rows.begin() + static_cast<std::ptrdiff_t>(first);
        for (std::size_t index = first; index < end; ++index, ++record)
            visit(index, *record);
    }

    // The whole row text as it was given, separators included. Valid until Clear().
    std::string_view Row(std::size_t index) const { return m_rows[index].Text(); }
    // Field `field` of row `index`; empty when the row has fewer fields.
    std::string_view Field(std::size_t index, std::size_t field) const { return m_rows[index].Field(field); }

    // Removes every row. Full-size blocks are kept (up to KEPT_BYTES) for the rows
    // that come next, as the heap would keep small allocations.
    void Clear();

    // Bytes taken by the blocks and the records, for measurements.
    std::size_t BytesReserved() const;

    // The fields of a separated string: n separators give n + 1 fields.
    static std::vector<std::string_view> SplitFields(std::string_view text);
    // Field `field` of a separated string; empty when it has fewer fields.
    static std::string_view FieldAt(std::string_view text, std::size_t field);

private:
    // Offsets of separators, in 14 bits: none at all, or one beyond reach.
    static constexpr std::uint32_t OFFSET_MASK = 0x3FFF;
    static constexpr std::uint32_t NO_SEPARATOR = 0x3FFF;
    static constexpr std::uint32_t FAR_SEPARATOR = 0x3FFE;
    static constexpr int SECOND_SHIFT = 14;
    static constexpr std::uint32_t PLAIN_ASCII = 1u << 28;
    static constexpr std::uint32_t HAS_TAB = 1u << 29;
    static constexpr std::uint32_t MORE_SEPARATORS = 1u << 30;  // a third separator follows the second
    static constexpr std::uint32_t ENDS_WITH_LINE_FEED = 1u << 31;

    // Copies the bytes into a block and returns the row's record.
    Record Store(std::string_view bytes, std::size_t firstFieldLength);
    // Where the separators between fields are and what bytes the row holds.
    static std::uint32_t Survey(std::string_view bytes, std::size_t firstFieldLength);
    static std::size_t TakenFirstFieldLength(std::string_view bytes, std::size_t firstFieldLength);
    char* NewBlock(std::size_t size);

    static constexpr std::size_t BLOCK_SIZE = std::size_t{1} << 20;
    static constexpr std::size_t OWN_BLOCK_LIMIT = BLOCK_SIZE / 16;
    static constexpr std::size_t KEPT_BYTES = std::size_t{256} << 20;

    std::deque<Record> m_rows;
    struct Block {
        std::unique_ptr<char[]> bytes;
        std::size_t size;
    };

    std::vector<Block> m_blocks;
    std::vector<Block> m_spareBlocks;  // full-size, from before the last Clear()
    std::size_t m_nBlockBytes = 0;
    char* m_pFree = nullptr;    // next free byte in the current block
    std::size_t m_nFreeLeft = 0;  // bytes left in the current block
};

inline std::string_view RowStore::Record::Field(std::size_t field) const
{
    const std::string_view row = Text();
    const std::size_t first = FirstSeparator();
    const std::size_t second = SecondSeparator();
    if (first == FAR_SEPARATOR)
        return HasGivenFarFirst() ? FieldAfterFar(GivenFarFirst(), field) : FieldAt(row, field);
    if (first == NO_SEPARATOR)
        return field == 0 ? row : std::string_view();
    if (field == 0)
        return row.substr(0, first);
    if (second == FAR_SEPARATOR)
        return FieldAt(row.substr(first + 1), field - 1);
    if (second == NO_SEPARATOR)
        return field == 1 ? row.substr(first + 1) : std::string_view();
    if (field == 1)
        return row.substr(first + 1, second - first - 1);
    if (!HasMoreSeparators())
        return field == 2 ? row.substr(second + 1) : std::string_view();
    return FieldAt(row.substr(second + 1), field - 2);
}

inline std::size_t RowStore::Record::FieldLengthBound(std::size_t field) const
{
    const std::size_t first = FirstSeparator();
    const std::size_t second = SecondSeparator();
    if (field == 0)
        return first == NO_SEPARATOR || first == FAR_SEPARATOR ? m_length : first;
    if (first == NO_SEPARATOR)
        return 0;
    if (first == FAR_SEPARATOR)
        return m_length;
    if (field == 1)
        return second == NO_SEPARATOR || second == FAR_SEPARATOR ? m_length - first - 1 : second - first - 1;
    if (second == NO_SEPARATOR)
        return 0;
    if (second == FAR_SEPARATOR)
        return m_length - first - 1;
    return field == 2 || HasMoreSeparators() ? m_length - second - 1 : 0;
}

}  // namespace pelkin
