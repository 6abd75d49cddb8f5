#pragma once

#include <cstddef>
#include <limits>
#include <memory_resource>
#include <vector>

namespace pelkin {

// Hands out memory from pieces taken from `upstream` and gives it all back at once
// (Release). Unlike a monotonic buffer resource, it knows what it has taken
// (Mapped), what the next request would take (Growth), and never takes more than
// its limit: a piece that would not fit is made smaller, down to the request; a
// request beyond the limit throws std::bad_alloc. So the rows' memory, mapped in
// whole pieces that a limit on data or address space counts in full, stays within
// what the list allows.
class RowArena : public std::pmr::memory_resource {
public:
    // A page: an emptied store's records take a piece at once, before a search sets its
    // limit, and a small limit still takes a part of the rows.
    static constexpr std::size_t FIRST_PIECE = 4096;
    // Pieces double up to this: few mappings, and little taken ahead of the rows.
    static constexpr std::size_t LARGEST_PIECE = std::size_t{32} << 20;
    static constexpr std::size_t NO_LIMIT = std::numeric_limits<std::size_t>::max();

    explicit RowArena(std::pmr::memory_resource* upstream) : m_pUpstream(upstream) {}
    ~RowArena() override { Release(); }
    RowArena(const RowArena&) = delete;
    RowArena& operator=(const RowArena&) = delete;

    // At most this much is taken from upstream from now on (what is taken stays).
    void SetLimit(std::size_t bytes) { m_nLimit = bytes; }
    // Bytes taken from upstream, every piece in full.
    std::size_t Mapped() const { return m_nMapped; }
    // What a request of `bytes` (aligned as records are) would add to Mapped():
    // nothing while the current piece holds them.
    std::size_t Growth(std::size_t bytes) const;
    // Gives every piece back.
    void Release();

private:
    struct Piece {
        void* begin;
        std::size_t size;
    };

    void* do_allocate(std::size_t bytes, std::size_t alignment) override;
    void do_deallocate(void*, std::size_t, std::size_t) override {}
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

    // The size of the piece a request of `bytes` gets: the next in the doubling,
    // within the limit; 0 when the limit leaves no room for the request.
    std::size_t PieceFor(std::size_t bytes) const;
    void NewPiece(std::size_t bytes);

    std::pmr::memory_resource* m_pUpstream;
    std::vector<Piece> m_pieces;
    char* m_pNext = nullptr;  // free memory of the current piece
    char* m_pEnd = nullptr;
    std::size_t m_nMapped = 0;
    std::size_t m_nLimit = NO_LIMIT;
};

}  // namespace pelkin
