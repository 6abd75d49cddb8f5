/*
 * Serves requests by moving a pointer through the current piece and takes a new piece from
 * upstream when one does not fit. Freeing a single block does nothing; memory goes back only in
 * Release. Growth foretells what do_allocate will take, so the two must keep the same reckoning of
 * size and padding.
 */
#include "ui/results/RowArena.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace pelkin {

namespace {

// Records are aligned at most this much; Growth reckons with it.
constexpr std::size_t RECORD_ALIGNMENT = alignof(std::max_align_t);
constexpr std::size_t PAGE = 4096;

std::size_t PageRounded(std::size_t bytes)
{
    // 5000 becomes 8192; a size so near the maximum that the sum would wrap is left as it is.
    return bytes > std::numeric_limits<std::size_t>::max() - PAGE ? bytes : (bytes + PAGE - 1) / PAGE * PAGE;
}

}  // namespace

std::size_t RowArena::PieceFor(std::size_t bytes) const
{
    const std::size_t room = m_nLimit > m_nMapped ? m_nLimit - m_nMapped : 0;
    if (bytes > room)
        return 0;
    const std::size_t doubled = m_pieces.empty() ? FIRST_PIECE : std::min(m_pieces.back().size * 2, LARGEST_PIECE);
    // After a piece of 8 MiB the next would be 16 MiB, but with 10 MiB of room a small request
    // gets 10 MiB.
    return std::max(PageRounded(bytes), std::min(doubled, room / PAGE * PAGE));
}

std::size_t RowArena::Growth(std::size_t bytes) const
{
    const std::size_t needed = bytes + RECORD_ALIGNMENT;
    if (static_cast<std::size_t>(m_pEnd - m_pNext) >= needed)
        return 0;
    const std::size_t piece = PieceFor(needed);
    // When the limit leaves no room, the need itself is returned, since 0 would mean that the
    // current piece holds it.
    return piece == 0 ? needed : piece;
}

void RowArena::NewPiece(std::size_t bytes)
{
    const std::size_t size = PieceFor(bytes);
    if (size == 0)
        throw std::bad_alloc();
    m_pieces.reserve(m_pieces.size() + 1);  // before the mapping: no piece is ever lost
    void* begin = m_pUpstream->allocate(size, PAGE);
    m_pieces.push_back({begin, size});
    m_nMapped += size;
    m_pNext = static_cast<char*>(begin);
    m_pEnd = m_pNext + size;
}

void* RowArena::do_allocate(std::size_t bytes, std::size_t alignment)
{
    const auto alignedFrom = [alignment](char* p) {
        const auto at = reinterpret_cast<std::uintptr_t>(p);
        return reinterpret_cast<char*>((at + alignment - 1) / alignment * alignment);
    };
    char* at = alignedFrom(m_pNext);
    // Rounding up can carry `at` past the end, so that is tested before the subtraction, whose
    // negative result would turn into a huge size.
    if (m_pNext == nullptr || at > m_pEnd || static_cast<std::size_t>(m_pEnd - at) < bytes) {
        NewPiece(bytes + alignment);
        at = alignedFrom(m_pNext);
    }
    m_pNext = at + bytes;
    return at;
}

void RowArena::Release()
{
    for (auto piece = m_pieces.rbegin(); piece != m_pieces.rend(); ++piece)
        m_pUpstream->deallocate(piece->begin, piece->size, PAGE);
    m_pieces.clear();
    m_pNext = m_pEnd = nullptr;
    // The limit stays in force, and the next piece starts again from FIRST_PIECE.
    m_nMapped = 0;
}

}  // namespace pelkin
