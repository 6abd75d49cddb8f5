/*
 * Scans a file in blocks and hands pieces of its lines to a handler under their piece and line
 * numbers, testing only those where the anchor turns up when it can. Commit scans the complete
 * lines through ScanRegion and moves the unfinished rest to the front of the buffer, where the
 * next read continues it. ScanRegion either jumps between anchor hits or goes through all pieces;
 * both ways end in TestPiece, which asks the handler. They share m_nPieces and m_nLineFeeds, so
 * stretches must be taken in file order. A file runs through Begin, then reads with Commit, then
 * End unless Commit has returned false.
 */
#include "search/BlockScanner.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "search/UpToNul.h"

namespace pelkin {

namespace {

const char* FindByte(const char* begin, const char* end, char byte)
{
    return static_cast<const char*>(std::memchr(begin, byte, static_cast<std::size_t>(end - begin)));
}

}  // namespace

// The buffer holds a full read behind the longest carry, so Space() has room for READ_SIZE bytes
// as long as KeepRest leaves at most CARRY_LIMIT.
BlockScanner::BlockScanner(const ScanPlan& plan, PieceHandler& handler, VectorWidth width)
    : m_handler(handler), m_width(RunnableVectorWidth(width)), m_pBuffer(new char[READ_SIZE + CARRY_LIMIT])
{
    if (!plan.anchorText.empty()) {
        m_pFinder = std::make_unique<TextFinder>(plan.anchorText, plan.ignoreAsciiCase, END_OF_TEXT, m_width);
        // Folding can turn these two non-ASCII letters into a plain i or k, so text holding one
        // may match although the anchor's bytes are not in it.
        if (plan.watchFoldToAscii) {
            m_pDottedCapitalI = std::make_unique<TextFinder>("\xC4\xB0", false, -1, m_width);
            m_pKelvinSign = std::make_unique<TextFinder>("\xE2\x84\xAA", false, -1, m_width);
        }
    }
}

BlockScanner::~BlockScanner() = default;

// Resets the position only; the every-piece and context settings carry over to the next file.
void BlockScanner::Begin()
{
    m_nLength = 0;
    m_nPieces = 0;
    m_nLineFeeds = 0;
    m_bEnded = false;
}

bool BlockScanner::Commit(std::size_t count, bool last)
{
    if (m_bEnded) {
        return false;
    }
    m_nLength += count;
    if (last) {
        End();
        return false;
    }
    char* const buffer = m_pBuffer.get();
    const char* const fresh = buffer + m_nLength - count;
    const char* const end = buffer + m_nLength;
    // Complete lines are scanned now; the carried bytes never hold a line feed.
    const char* rest = buffer;
    // Only the fresh bytes are searched for the last line feed, so a long line arriving over many
    // reads is not searched again from its start each time.
    if (const char* afterLf = LineStartBefore(fresh, end); afterLf != fresh) {
        if (!ScanRegion(buffer, afterLf, false)) {
            return Stop();
        }
        rest = afterLf;
    }
    if (static_cast<std::size_t>(end - rest) > CARRY_LIMIT) {
        // An over-long line: its full pieces are final once a byte follows them.
        const std::size_t pieces = static_cast<std::size_t>(end - rest - 1) / PIECE_SIZE;
        const char* piecesEnd = rest + pieces * PIECE_SIZE;
        if (!ScanRegion(rest, piecesEnd, false)) {
            return Stop();
        }
        rest = piecesEnd;
    }
    KeepRest(rest);
    return true;
}

bool BlockScanner::Stop()
{
    m_nLength = 0;
    m_bEnded = true;
    return false;
}

// Calling this again, or after a 0x1A has ended the text, scans nothing, because Stop has emptied
// the buffer.
void BlockScanner::End()
{
    if (!m_bEnded && m_nLength > 0) {
        ScanRegion(m_pBuffer.get(), m_pBuffer.get() + m_nLength, true);
    }
    Stop();
}

void BlockScanner::KeepRest(const char* from)
{
    char* const buffer = m_pBuffer.get();
    const std::size_t rest = static_cast<std::size_t>(buffer + m_nLength - from);
    if (from != buffer) {
        std::memmove(buffer, from, rest);
    }
    m_nLength = rest;
}

bool BlockScanner::ScanRegion(const char* begin, const char* end, bool final)
{
    if (begin == end) {
        return true;
    }
    // The finder stops at 0x1A by itself, so this common case needs no separate pass over the
    // region for that byte.
    if (m_pFinder && !m_pDottedCapitalI && !m_bEveryPiece) {
        return ScanCandidates(begin, end, final);
    }
    const char* stop = FindByte(begin, end, END_OF_TEXT);
    const char* textEnd = stop != nullptr ? stop : end;
    // Only the text before the 0x1A decides, but ScanCandidates still gets the whole region, so
    // that it meets the 0x1A and returns false.
    if (m_pFinder && !m_bEveryPiece && !NeedsEveryPiece(begin, textEnd)) {
        return ScanCandidates(begin, end, final);
    }
    ScanEveryPiece(begin, textEnd);
    return stop == nullptr;
}

bool BlockScanner::NeedsEveryPiece(const char* begin, const char* end) const
{
    return m_pDottedCapitalI->Find(begin, end) != end || m_pKelvinSign->Find(begin, end) != end;
}

// Finds each anchor hit, works out which piece of which line it starts in and tests that piece
// once. A line stays open between hits, so that a long line with many hits is measured only once;
// its pieces are added to the counters when it closes.
bool BlockScanner::ScanCandidates(const char* begin, const char* end, bool final)
{
    const char* counted = begin;  // m_nPieces counts the pieces before this
    const char* at = begin;
    const char* lineStart = nullptr;  // the line of the last candidate, while pieces of it remain
    const char* lineEnd = nullptr;
    std::size_t lineLength = 0;
    bool goesOn = true;  // no 0x1A met yet
    const auto closeLine = [&] {
        m_nPieces += PiecesOfLine(lineLength);
        m_nLineFeeds += lineEnd > lineStart && lineEnd[-1] == '\n';
        counted = lineEnd;
        lineStart = nullptr;
    };
    for (;;) {
        const char* hit = m_pFinder->Find(at, end);
        if (hit == end) {
            break;
        }
        if (*hit == END_OF_TEXT) {
            // The text ends here; an open line was already cut before it.
            if (HasContext()) {
                HandSkipped(counted, hit);
            }
            return false;
        }
        // The earlier line must be counted before the next one is located, since Skip starts from
        // `counted`.
        if (lineStart != nullptr && hit >= lineEnd) {
            closeLine();
        }
        if (lineStart == nullptr) {
            const char* start = LineStartBefore(counted, hit);
            Skip(counted, start);
            counted = start;
            lineStart = start;
            lineEnd = LineEndFrom(hit, end);
            if (const char* stop = FindByte(hit, lineEnd, END_OF_TEXT)) {
                // Nothing before the candidate held 0x1A: the text ends in this line.
                end = lineEnd = stop;
                goesOn = false;
            }
            lineLength = TranslatedLength(lineStart, lineEnd);
            if (HasContext()) {
                // Every piece of the line is tested: those that do not match may be context.
                ScanEveryPiece(lineStart, lineEnd);
                // ScanEveryPiece has already advanced the counters past this line, so it is not
                // closed through closeLine, which would count it twice.
                counted = at = lineEnd;
                lineStart = nullptr;
                continue;
            }
        }
        // Raw offsets serve here because the only byte dropped from a line is the CR before its
        // final LF, behind any possible hit.
        const std::size_t index = static_cast<std::size_t>(hit - lineStart) / PIECE_SIZE;
        const char* pieceStart = lineStart + index * PIECE_SIZE;
        const bool last = (index + 1) * PIECE_SIZE >= lineLength;
        const char* pieceEnd = last ? lineEnd : pieceStart + PIECE_SIZE;
        TestPiece(pieceStart, pieceEnd, m_nPieces + static_cast<std::int64_t>(index) + 1, m_nLineFeeds + 1);
        // Going on at the next piece means that several hits in one piece cause one test.
        at = pieceEnd;
        if (last) {
            closeLine();
        }
    }
    // The counters are brought up to the region's end only if more text follows; in the last
    // region nobody needs them afterwards.
    if (!final && goesOn) {
        if (lineStart != nullptr) {
            closeLine();
        }
        Skip(counted, end);
    } else if (goesOn && HasContext()) {
        HandSkipped(counted, end);  // the file's last pieces: context after a match
    }
    return goesOn;
}

void BlockScanner::ScanEveryPiece(const char* begin, const char* end)
{
    const char* lineStart = begin;
    while (lineStart < end) {
        const char* lineEnd = LineEndFrom(lineStart, end);
        const std::int64_t pieces = PiecesOfLine(TranslatedLength(lineStart, lineEnd));
        for (std::int64_t index = 0; index < pieces; ++index) {
            const char* pieceStart = lineStart + index * static_cast<std::int64_t>(PIECE_SIZE);
            // The last piece runs to the raw line end and may be one byte longer than PIECE_SIZE:
            // PIECE_SIZE - 1 characters with CR LF make one piece, because the CR does not count.
            const char* pieceEnd = index + 1 == pieces ? lineEnd : pieceStart + PIECE_SIZE;
            TestPiece(pieceStart, pieceEnd, m_nPieces + index + 1, m_nLineFeeds + 1);
        }
        m_nPieces += pieces;
        m_nLineFeeds += lineEnd[-1] == '\n';
        lineStart = lineEnd;
    }
}

void BlockScanner::Skip(const char* from, const char* to)
{
    if (HasContext()) {
        HandSkipped(from, to);
    } else {
        m_nPieces += CountPieces(from, to, m_width, m_nLineFeeds);
    }
}

// Hands on the pieces that may follow the previous match or precede the next one, without overlap.
// With 2 after and 3 before, a stretch of 10 pieces gives 1, 2 and 8 to 10; a stretch of 4 gives
// 1, 2 and then 3, 4.
void BlockScanner::HandSkipped(const char* from, const char* to)
{
    const std::int64_t piecesBefore = m_nPieces;
    const std::int64_t lineFeedsBefore = m_nLineFeeds;
    const std::int64_t count = CountPieces(from, to, m_width, m_nLineFeeds);
    m_nPieces += count;
    const std::int64_t first = std::min<std::int64_t>(m_nAfter, count);
    HandPieces(from, to, piecesBefore, lineFeedsBefore, 0, first);
    const std::int64_t last = std::min<std::int64_t>(m_nBefore, count - first);
    if (last <= 0) {
        return;
    }
    // The lines at the end that hold the last pieces, found from the end backwards.
    const char* start = to;
    std::int64_t pieces = 0;
    std::int64_t lineFeeds = 0;
    while (start > from && pieces < last) {
        const char* lineEnd = start;
        // Starting one byte before the line's end steps over its own line feed, which would
        // otherwise end the walk at once.
        start = LineStartBefore(from, lineEnd - 1);
        pieces += PiecesOfLine(TranslatedLength(start, lineEnd));
        lineFeeds += lineEnd[-1] == '\n';
    }
    // The walk back takes whole lines, so it may collect too many pieces: if 3 are wanted and the
    // last two lines hold 5 and 1, it has 6 and skips the first 3.
    HandPieces(start, to, m_nPieces - pieces, m_nLineFeeds - lineFeeds, pieces - last, last);
}

void BlockScanner::HandPieces(const char* from, const char* to, std::int64_t pieces, std::int64_t lineFeeds,
                               std::int64_t skip, std::int64_t count)
{
    std::int64_t index = 0;  // of the piece in [from, to)
    for (const char* lineStart = from; lineStart < to && index < skip + count;) {
        const char* lineEnd = LineEndFrom(lineStart, to);
        const std::int64_t linePieces = PiecesOfLine(TranslatedLength(lineStart, lineEnd));
        for (std::int64_t i = 0; i < linePieces && index < skip + count; ++i, ++index) {
            if (index < skip) {
                continue;
            }
            const char* pieceStart = lineStart + i * static_cast<std::int64_t>(PIECE_SIZE);
            const char* pieceEnd = i + 1 == linePieces ? lineEnd : pieceStart + PIECE_SIZE;
            HandOther(pieceStart, pieceEnd, pieces + index + 1, lineFeeds + 1);
        }
        lineFeeds += lineEnd[-1] == '\n';
        lineStart = lineEnd;
    }
}

// The view points into the buffer, or into m_szPiece, where the next piece ending in CR LF
// overwrites it.
std::string_view BlockScanner::Translated(const char* begin, const char* end)
{
    const std::string_view piece(begin, static_cast<std::size_t>(end - begin));
    if (piece.size() < 2 || end[-1] != '\n' || end[-2] != '\r')
        return piece;
    const std::size_t text = piece.size() - 2;
    std::memcpy(m_szPiece, begin, text);
    m_szPiece[text] = '\n';
    return std::string_view(m_szPiece, text + 1);
}

void BlockScanner::HandOther(const char* begin, const char* end, std::int64_t number, std::int64_t lineNumber)
{
    m_handler.OnOtherPiece(number, lineNumber, UpToNul(Translated(begin, end)));
}

void BlockScanner::TestPiece(const char* begin, const char* end, std::int64_t number, std::int64_t lineNumber)
{
    const std::string_view piece = Translated(begin, end);
    const std::string_view line = UpToNul(piece);
    if (!m_handler.Matches(line)) {
        if (m_bEveryPiece || HasContext()) {
            m_handler.OnOtherPiece(number, lineNumber, line);
        }
        return;
    }
    // The line was cut at a NUL, so the handler is asked whether the match still stands. It gets
    // the raw bytes up to and including the NUL, and how many bytes have been read after it; on a
    // no the piece is not reported.
    if (line.size() < piece.size()) {
        const char* const afterNul = begin + line.size() + 1;
        const char* const given = m_pBuffer.get() + m_nLength;
        if (!m_handler.StillHeld(std::string_view(begin, line.size() + 1), static_cast<std::size_t>(given - afterNul))) {
            return;
        }
    }
    m_handler.OnMatchInLine(number, lineNumber, line);
}

}  // namespace pelkin
