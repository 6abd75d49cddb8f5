#include "ui/RowStore.h"

#include <cstring>
#include <limits>

#include "search/RowSink.h"

namespace pelkin {

bool RowStore::Append(std::string_view rowText)
{
    if (rowText.size() > std::numeric_limits<std::uint32_t>::max())
        return false;
    m_rows.push_back({Store(rowText), static_cast<std::uint32_t>(rowText.size())});
    return true;
}

bool RowStore::Insert(std::size_t index, std::string_view rowText)
{
    if (rowText.size() > std::numeric_limits<std::uint32_t>::max() || index > m_rows.size())
        return false;
    const RowRecord record{Store(rowText), static_cast<std::uint32_t>(rowText.size())};
    m_rows.insert(m_rows.begin() + static_cast<std::ptrdiff_t>(index), record);
    return true;
}

void RowStore::Clear()
{
    std::deque<RowRecord>().swap(m_rows);
    std::size_t kept = m_spareBlocks.size() * BLOCK_SIZE;
    for (Block& block : m_blocks) {
        if (block.size == BLOCK_SIZE && kept + BLOCK_SIZE <= KEPT_BYTES) {
            m_spareBlocks.push_back(std::move(block));
            kept += BLOCK_SIZE;
        }
    }
    m_blocks.clear();
    m_blocks.shrink_to_fit();
    m_nBlockBytes = 0;
    m_pFree = nullptr;
    m_nFreeLeft = 0;
}

std::size_t RowStore::BytesReserved() const
{
    return m_nBlockBytes + m_rows.size() * sizeof(RowRecord);
}

const char* RowStore::Store(std::string_view bytes)
{
    const std::size_t size = bytes.size();
    char* target;
    if (size > OWN_BLOCK_LIMIT) {
        // A long row gets a block of its own, so that the current block keeps filling.
        target = NewBlock(size);
    } else {
        if (size > m_nFreeLeft) {
            m_pFree = NewBlock(BLOCK_SIZE);
            m_nFreeLeft = BLOCK_SIZE;
        }
        target = m_pFree;
        m_pFree += size;
        m_nFreeLeft -= size;
    }
    if (size != 0)
        std::memcpy(target, bytes.data(), size);
    return target;
}

char* RowStore::NewBlock(std::size_t size)
{
    m_nBlockBytes += size;
    if (size == BLOCK_SIZE && !m_spareBlocks.empty()) {
        m_blocks.push_back(std::move(m_spareBlocks.back()));
        m_spareBlocks.pop_back();
    } else {
        // Not value-initialised: the bytes are written before they are read.
        m_blocks.push_back({std::unique_ptr<char[]>(new char[size == 0 ? 1 : size]), size});
    }
    return m_blocks.back().bytes.get();
}

std::vector<std::string_view> RowStore::SplitFields(std::string_view text)
{
    std::vector<std::string_view> fields;
    for (;;) {
        const std::size_t separator = text.find(FIELD_SEPARATOR);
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
