#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory_resource>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/results/MappedMemory.h"

namespace pelkin {

// Holds the row texts of the result list by file: the rows of one file come one
// after another and share their first field (the path), which is kept once; each
// row keeps the bytes after its first separator and which first field is its own.
// A row may come with the length of its first field, which then holds every byte
// up to there, separators included (a path holding 0x01); the rest is split at
// every separator. Everything is kept in memory mapped for the rows, so that
// Clear() gives it back to the system at once, but for rows laid out ahead, which
// stay in the chunks they were laid out in (KeepChunk) until Clear() frees them.
// With each path kept once and 16 bytes of bookkeeping a row, a million rows take
// less memory than their own text.
class RowStore {
public:
    RowStore();
    RowStore(const RowStore&) = delete;
    RowStore& operator=(const RowStore&) = delete;

    std::size_t Size() const { return m_data->rows.size(); }

    // Copies the row after the last row. False (nothing stored) for a text of 4 GiB
    // or more; out of memory, throws std::bad_alloc and stores nothing. `firstFieldLength`, when given, is the length of the first field,
    // whatever bytes it holds. It is not taken (the first field ends at the first
    // separator) unless it is at most the text's length and a separator stands there.
    bool Append(std::string_view rowText, std::size_t firstFieldLength = FIRST_FIELD_FOUND);
    // Copies the row in front of row `index` (at most Size()); false as Append.
    bool Insert(std::size_t index, std::string_view rowText, std::size_t firstFieldLength = FIRST_FIELD_FOUND);
    // The first field ends at the first separator.
    static constexpr std::size_t FIRST_FIELD_FOUND = std::string_view::npos;

    // Rows laid out ahead, on any thread, so that storing them costs little more than
    // their records. LayOut appends the row (as Append takes it) to `out` in the
    // store's form: the bytes after the first separator, and the first field unless
    // `sameFile` says it is that of the row laid out just before it in `out`, whose
    // run AddLaidOut then gets too. False (nothing appended) for an empty text or one
    // of 2 GiB or more. Changes nothing but `out`.
    static bool LayOut(std::string_view rowText, std::size_t firstFieldLength, bool sameFile, std::string& out);
    // Stores `rows` rows laid out one after the other, after the last row. Bytes that
    // lie in the chunk KeepChunk last kept are used where they are; any others are
    // copied first. Out of memory, throws std::bad_alloc; the rows stored before stay.
    void AddLaidOut(std::string_view laidOut, std::size_t rows);
    // Keeps the buffer of a chunk of laid-out rows (moving from `chunk`) until Clear(),
    // when it is filled enough to be worth keeping, and returns the chunk's bytes where
    // they now are; returns `chunk` itself otherwise.
    std::string_view KeepChunk(std::string& chunk);

    // Field `field` of row `index`; empty when the row has fewer fields. Valid until Clear().
    std::string_view Field(std::size_t index, std::size_t field) const;
    // What follows row `index`'s first separator (its fields after the first); empty without one.
    std::string_view Rest(std::size_t index) const { return m_data->rows[index].Rest(); }

    // The distinct first fields, in the order they came: every run of rows with
    // the same first field has one, so that a file's path is measured once.
    std::size_t FirstFieldCount() const { return m_data->firstFields.size(); }
    std::string_view FirstField(std::size_t k) const { return m_data->firstFields[k]; }

    // Removes every row and gives the memory back.
    void Clear();

    // The memory the rows hold: their bytes, the chunks kept and the records.
    std::size_t BytesHeld() const;
    // What storing `rows` rows laid out in `laidOut` would add to BytesHeld, near
    // enough: their bytes unless they lie in the chunk kept last, and their records.
    std::size_t LaidOutCost(std::string_view laidOut, std::size_t rows) const;
    // What appending that row would add to BytesHeld at most.
    static std::size_t RowCost(std::string_view rowText);

    // The fields of a separated string: n separators give n + 1 fields.
    static std::vector<std::string_view> SplitFields(std::string_view text);
    // Field `field` of a separated string; empty when it has fewer fields.
    static std::string_view FieldAt(std::string_view text, std::size_t field);

private:
    struct Row {
        const char* rest;
        std::uint32_t restLength;
        std::uint32_t firstField;  // index into firstFields
        std::string_view Rest() const { return {rest, restLength}; }
    };
    // The records, taken from the arena.
    struct Data {
        explicit Data(std::pmr::memory_resource* arena) : rows(arena), firstFields(arena), chunks(arena) {}
        std::pmr::deque<Row> rows;
        std::pmr::deque<std::string_view> firstFields;
        std::pmr::deque<std::string> chunks;  // kept by KeepChunk, holding rows' bytes
    };

    // The row's record, its bytes copied; false for a text too long to keep.
    bool MakeRow(std::string_view rowText, std::size_t firstFieldLength, Row& row);
    // The index of the row's first field, kept anew unless it is the last one kept;
    // `kept`: its bytes stay where they are (in a chunk kept), else they are copied.
    std::uint32_t FirstFieldIndex(std::string_view first, bool kept);
    std::string_view Copy(std::string_view bytes);
    static std::size_t FirstFieldEnd(std::string_view rowText, std::size_t firstFieldLength);
    // A row that could not be kept leaves no first field of its own behind.
    void ForgetFirstFieldsFrom(std::size_t count);
    // Stores one laid-out row from the front of `laidOut`, which it then leaves after
    // the row; false (nothing stored) when no row is left there.
    bool AddLaidOutRow(std::string_view& laidOut);
    bool InKeptChunk(std::string_view bytes) const;

    // The laid-out form: a 32-bit head, the length of the bytes after the first
    // separator, with WITH_FIRST_FIELD set when the 32-bit length of the first field
    // and its bytes follow; then those bytes.
    static constexpr std::uint32_t WITH_FIRST_FIELD = std::uint32_t{1} << 31;
    // A chunk of laid-out rows is kept only from this size and with no more than an
    // eighth of its buffer unused.
    static constexpr std::size_t KEPT_CHUNK_MIN = 16 * 1024;

    MappedMemory m_mapped;
    // Hands out the mapped memory in ever larger pieces and gives all of it back at once.
    std::pmr::monotonic_buffer_resource m_arena{FIRST_PIECE_SIZE, &m_mapped};
    static constexpr std::size_t FIRST_PIECE_SIZE = std::size_t{1} << 20;
    std::optional<Data> m_data;  // always there; remade by Clear()
    std::string_view m_keptChunk;  // the bytes of the chunk kept last
    std::size_t m_bytesCopied = 0;  // into the arena, and the kept chunks' buffers
};

}  // namespace pelkin
