#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pelkin {

// What the block scanner asks about the pieces of a file and tells about them.
class PieceHandler {
public:
    virtual ~PieceHandler() = default;
    // Whether a line (a piece up to its first NUL byte) matches the find text.
    virtual bool Matches(std::string_view line) = 0;
    // A matching line, with its piece number (from 1); called in file order.
    virtual void OnMatch(std::int64_t number, std::string_view line) = 0;
    // The same with the number of the line the piece belongs to (its line feeds
    // counted, from 1); the scanner calls this one. By default: OnMatch.
    virtual void OnMatchInLine(std::int64_t number, std::int64_t lineNumber, std::string_view line)
    {
        static_cast<void>(lineNumber);
        OnMatch(number, line);
    }
    // A piece that did not match, in file order among the matches; only when the
    // scanner was asked to hand on every piece (BlockScanner::SetEveryPiece).
    virtual void OnOtherPiece(std::int64_t number, std::int64_t lineNumber, std::string_view line)
    {
        static_cast<void>(number);
        static_cast<void>(lineNumber);
        static_cast<void>(line);
    }
    // Asked of a matching line that a NUL byte ended, before OnMatch: whether the file
    // still holds `bytes` (the piece up to and including that NUL), which are followed
    // by `bytesAfter` bytes handed to the scanner so far. A read that races a
    // truncation can give NULs in place of the bytes cut off (the system clears what
    // it cuts off a page while the read still copies it), so a line ended by a NUL
    // may be a line's start that the file never ended there.
    virtual bool StillHeld(std::string_view bytes, std::size_t bytesAfter)
    {
        static_cast<void>(bytes);
        static_cast<void>(bytesAfter);
        return true;
    }
};

}  // namespace pelkin
