#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "search/PieceCounter.h"
#include "search/PieceHandler.h"
#include "search/ScanPlan.h"
#include "search/TextFinder.h"
#include "search/Vectorization.h"

namespace pelkin {

// Searches one file at a time in large blocks instead of piece by piece, with the
// same pieces, numbers and lines as reading the file in text mode would give: CR
// directly before LF dropped, other CRs kept, 0x1A ends the text, NUL kept, lines
// cut into pieces of PIECE_SIZE bytes. Only pieces that hold the plan's anchor are
// handed to the handler for the exact test; the rest are merely counted.
//
// The caller reads the file into Space() and reports each read with Commit; memory
// stays bounded whatever the file holds (a line of any length is fine).
// The anchor must hold no CR, LF or 0x1A.
class BlockScanner {
public:
    // Bytes the caller may read into Space() at a time.
    static constexpr std::size_t READ_SIZE = 256 * 1024;

    // The vector loops run at `width`, or the widest this machine has when that is narrower.
    BlockScanner(const ScanPlan& plan, PieceHandler& handler, VectorWidth width = WidestVectorWidth());
    virtual ~BlockScanner();
    BlockScanner(const BlockScanner&) = delete;
    BlockScanner& operator=(const BlockScanner&) = delete;

    // Starts a new file: piece and line numbers restart at 1.
    void Begin();
    // Whether every piece is tested and handed on (matching or not, see
    // PieceHandler::OnOtherPiece) instead of only those that hold the anchor.
    void SetEveryPiece(bool every) { m_bEveryPiece = every; }
    // Context around matches: of the pieces that are not tested (they cannot match),
    // the first `after` and the last `before` of each stretch are handed on as other
    // pieces, and every piece of a line that is tested, so that each piece that may
    // stand in a match's context reaches the handler, in file order.
    void SetContext(int before, int after)
    {
        m_nBefore = before;
        m_nAfter = after;
    }
    // Where the next read goes: room for READ_SIZE bytes.
    char* Space() { return m_pBuffer.get() + m_nLength; }
    // Takes `count` bytes just read into Space(); `last` says that the file holds
    // no more (the scan then ends as End() would). Returns false once the text has
    // ended (a 0x1A byte met, or `last`): nothing more needs to be read. A 0x1A in
    // an unfinished line may be met only by a later Commit or End.
    bool Commit(std::size_t count, bool last = false);
    // The file has ended, or reading it failed: scans what is left.
    void End();
    // The bytes kept over from the reads so far, not yet scanned: the start of a line
    // (or of a piece of one) whose end has not been read.
    std::size_t Held() const { return m_bEnded ? 0 : m_nLength; }
    const char* HeldBytes() const { return m_pBuffer.get(); }
    // Ends the file without the bytes held: they turned out to be no piece the file
    // held (it changed before their line had been read to its end).
    void EndWithoutHeld() { Stop(); }

private:
    // Longest stretch without a line feed that is kept over to the next read.
    static constexpr std::size_t CARRY_LIMIT = 128 * 1024;

    // Scan whole pieces of [begin, end); false when the text ended at a 0x1A in it.
    bool ScanRegion(const char* begin, const char* end, bool final);
    bool ScanCandidates(const char* begin, const char* end, bool final);
    void ScanEveryPiece(const char* begin, const char* end);
    bool NeedsEveryPiece(const char* begin, const char* end) const;
    void TestPiece(const char* begin, const char* end, std::int64_t number, std::int64_t lineNumber);
    bool HasContext() const { return m_nBefore > 0 || m_nAfter > 0; }
    // Counts the untested pieces of [from, to) (whole lines, or a line's whole pieces)
    // and, with context, hands on those that may stand in one.
    void Skip(const char* from, const char* to);
    void HandSkipped(const char* from, const char* to);
    // Hands on `count` pieces of [from, to) after its first `skip`, the pieces before
    // `from` being `pieces` and its line feeds `lineFeeds`.
    void HandPieces(const char* from, const char* to, std::int64_t pieces, std::int64_t lineFeeds, std::int64_t skip,
                    std::int64_t count);
    // The piece [begin, end) as text-mode reading gives it: a CR LF that ends it read
    // as LF (copied into m_szPiece).
    std::string_view Translated(const char* begin, const char* end);
    // A piece that does not match, as the handler sees it.
    void HandOther(const char* begin, const char* end, std::int64_t number, std::int64_t lineNumber);
    void KeepRest(const char* from);
    // Ends the file's text: nothing more is scanned. Returns false.
    bool Stop();

    PieceHandler& m_handler;
    const VectorWidth m_width;
    std::unique_ptr<TextFinder> m_pFinder;        // stops at 0x1A too; none: every piece is tested
    std::unique_ptr<TextFinder> m_pDottedCapitalI;  // set when folding may create the anchor
    std::unique_ptr<TextFinder> m_pKelvinSign;
    std::unique_ptr<char[]> m_pBuffer;
    std::size_t m_nLength = 0;      // bytes in the buffer; they start where a piece starts
    std::int64_t m_nPieces = 0;     // pieces before the buffer's first byte
    std::int64_t m_nLineFeeds = 0;  // line feeds before it
    bool m_bEveryPiece = false;
    int m_nBefore = 0;
    int m_nAfter = 0;
    bool m_bEnded = false;
    char m_szPiece[PIECE_SIZE + 1];  // a last piece whose CR LF became LF
};

}  // namespace pelkin
