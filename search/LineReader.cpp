#include "search/LineReader.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "search/TextMode.h"

namespace pelkin {

namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';

// Position of the first `byte` in buffer[from, end), or end.
std::size_t Find(const char* buffer, std::size_t from, std::size_t end, char byte)
{
    const void* hit = std::memchr(buffer + from, byte, end - from);
    return hit != nullptr ? static_cast<std::size_t>(static_cast<const char*>(hit) - buffer) : end;
}

}  // namespace

static_assert(PIECE_SIZE + 1 == LINE_BUFFER_SIZE, "a full piece fills the line buffer");

CLineReader::CLineReader() = default;

CLineReader::~CLineReader() = default;

bool CLineReader::Open(const char* path)
{
    m_nLineCount = 0;
    m_nPieceCount = 0;
    m_nBegin = m_nEnd = 0;
    m_nNextCr = m_nNextSub = kUnknown;
    m_bAtEnd = true;
    if (!m_file.Open(path))
        return false;
    if (!m_pBuffer)
        m_pBuffer = std::make_unique_for_overwrite<char[]>(kBufferSize);
    m_bAtEnd = false;
    return true;
}

// Keeps the bytes not yet taken (at most a CR waiting for its follower) and reads more.
bool CLineReader::Refill()
{
    if (m_bAtEnd)
        return false;
    char* buffer = m_pBuffer.get();
    if (m_nBegin > 0) {
        std::memmove(buffer, buffer + m_nBegin, m_nEnd - m_nBegin);
        m_nEnd -= m_nBegin;
        m_nBegin = 0;
    }
    m_nNextCr = m_nNextSub = kUnknown;
    const std::size_t got = m_file.Read(buffer + m_nEnd, kBufferSize - m_nEnd);
    if (got == 0) {
        m_bAtEnd = true;
        return false;
    }
    m_nEnd += got;
    return true;
}

// First CR or 0x1A in [m_nBegin, stop), or stop. Each byte is scanned once per fill.
std::size_t CLineReader::NextSpecial(std::size_t stop)
{
    const char* buffer = m_pBuffer.get();
    if (m_nNextCr == kUnknown || m_nNextCr < m_nBegin)
        m_nNextCr = Find(buffer, m_nBegin, m_nEnd, kCr);
    if (m_nNextSub == kUnknown || m_nNextSub < m_nBegin)
        m_nNextSub = Find(buffer, m_nBegin, m_nEnd, END_OF_TEXT);
    return std::min({stop, m_nNextCr, m_nNextSub});
}

int CLineReader::ReadLine(char* buffer, int size)
{
    if (size < 2 || !m_file.IsOpen())
        return 0;
    const std::size_t limit = static_cast<std::size_t>(size) - 1;
    std::size_t out = 0;
    while (out < limit) {
        if (m_nBegin == m_nEnd && !Refill())
            break;
        const char* raw = m_pBuffer.get();
        const std::size_t stop = std::min(m_nEnd, m_nBegin + (limit - out));
        const std::size_t special = NextSpecial(stop);
        const std::size_t lineFeed = Find(raw, m_nBegin, special, kLf);
        const bool endsLine = lineFeed < special;
        const std::size_t take = (endsLine ? lineFeed + 1 : special) - m_nBegin;
        std::memcpy(buffer + out, raw + m_nBegin, take);
        out += take;
        m_nBegin += take;
        if (endsLine)
            break;
        if (m_nBegin == stop)
            continue;  // piece full, or the buffer needs refilling
        if (raw[m_nBegin] == END_OF_TEXT) {
            m_nBegin = m_nEnd = 0;
            m_bAtEnd = true;
            break;
        }
        // A CR: dropped when a LF follows, even one that is still in the file.
        if (m_nBegin + 1 == m_nEnd && Refill())
            continue;
        if (m_nBegin + 1 < m_nEnd && raw[m_nBegin + 1] == kLf) {
            ++m_nBegin;
            continue;
        }
        buffer[out++] = kCr;
        ++m_nBegin;
    }
    if (out == 0)
        return 0;
    buffer[out] = '\0';
    ++m_nPieceCount;
    if (m_nLineCount < std::numeric_limits<std::int32_t>::max())
        ++m_nLineCount;
    return m_nLineCount;
}

}  // namespace pelkin
