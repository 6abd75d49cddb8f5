#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>
#include <vector>

namespace pelkin {

// Holds the row texts of the result list compactly: every row's bytes, separators
// included, in a few large blocks that never move, and per row one small record.
// Appending never copies rows already stored; inserting elsewhere moves records only.
class RowStore {
public:
    RowStore() = default;
    RowStore(const RowStore&) = delete;
    RowStore& operator=(const RowStore&) = delete;

    std::size_t Size() const { return m_rows.size(); }

    // Copies the row text after the last row. False (nothing stored) for a text
    // longer than 4 GiB - 1.
    bool Append(std::string_view rowText);
    // Copies the row text in front of row `index` (at most Size()); false as Append.
    bool Insert(std::size_t index, std::string_view rowText);

    // The whole row text as it was given, separators included. Valid until Clear().
    std::string_view Row(std::size_t index) const
    {
        const RowRecord& record = m_rows[index];
        return {record.text, record.length};
    }

    // Field `field` of row `index`; empty when the row has fewer fields.
    std::string_view Field(std::size_t index, std::size_t field) const
    {
        return FieldAt(Row(index), field);
    }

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
    struct RowRecord {
        const char* text;
        std::uint32_t length;
    };

    // Copies the bytes into a block and returns where they now live.
    const char* Store(std::string_view bytes);
    char* NewBlock(std::size_t size);

    static constexpr std::size_t BLOCK_SIZE = std::size_t{1} << 20;
    static constexpr std::size_t OWN_BLOCK_LIMIT = BLOCK_SIZE / 16;
    static constexpr std::size_t KEPT_BYTES = std::size_t{256} << 20;

    std::deque<RowRecord> m_rows;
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

}  // namespace pelkin
