#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "search/TextFile.h"

namespace pelkin {

// Size of the line buffer a piece is read into: at most 2047 bytes and a NUL.
inline constexpr int LINE_BUFFER_SIZE = 2048;

// Hands out a file's text piece by piece, numbering the pieces from 1: the plain,
// one-piece-a-call form of reading a file in text mode.
//
// The search run does not read through it: it reads files in large blocks (TextFile
// and BlockScanner), which give the same pieces and numbers without copying each
// one out. CLineReader stays for a caller that wants one piece at a time, and the
// engine benchmark measures the block path against it.
//
// The text is translated as it is read: a CR directly followed by LF is dropped, any
// other CR stays, the byte 0x1A ends the file, every other byte (NUL included) is kept.
// A piece is the translated text up to and including the next LF, or size - 1 bytes,
// or up to the end of the file, whichever comes first. Reads in large blocks, in
// bounded memory whatever the file's size.
class CLineReader {
public:
    CLineReader();
    virtual ~CLineReader();
    CLineReader(const CLineReader&) = delete;
    CLineReader& operator=(const CLineReader&) = delete;

    // Closes any open file, starts counting the pieces from 0 and opens `path`. False
    // when it cannot be opened or is not a regular file (the reader is then closed).
    bool Open(const char* path);

    // Reads the next piece into `buffer` and ends it with a NUL. Returns the piece's
    // number (m_nLineCount, which now counts it), or 0 at the end of the file, when no
    // file is open, or when size < 2; then the buffer is left untouched. A read error
    // or a file that shrinks counts as its end.
    int ReadLine(char* buffer, int size);

    // Number of the piece delivered last. Stops at the largest 32-bit value instead of
    // overflowing; PieceNumber() keeps the exact count.
    std::int32_t m_nLineCount = 0;

    // Exact number of pieces delivered since Open.
    std::int64_t PieceNumber() const { return m_nPieceCount; }

private:
    bool Refill();
    std::size_t NextSpecial(std::size_t stop);

    static constexpr std::size_t kBufferSize = 64 * 1024;
    static constexpr std::size_t kUnknown = static_cast<std::size_t>(-1);

    TextFile m_file;
    std::unique_ptr<char[]> m_pBuffer;
    std::size_t m_nBegin = 0;            // first raw byte not yet taken
    std::size_t m_nEnd = 0;              // end of the raw bytes in the buffer
    std::size_t m_nNextCr = kUnknown;    // next CR at or after m_nBegin (m_nEnd: none)
    std::size_t m_nNextSub = kUnknown;   // next 0x1A at or after m_nBegin (m_nEnd: none)
    bool m_bAtEnd = true;                // no more raw bytes will come
    std::int64_t m_nPieceCount = 0;      // exact count behind PieceNumber()
};

}  // namespace pelkin
