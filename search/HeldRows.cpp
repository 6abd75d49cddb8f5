#include "search/HeldRows.h"

#include <cstring>
#include <string_view>

#include "search/SearchRun.h"

namespace pelkin {

namespace {

// A row's first-field length that says the row came by AddRow.
constexpr std::size_t NO_FIRST_FIELD = static_cast<std::size_t>(-1);
// In place of a first-field length: a run of laid-out rows, their count in the other bits.
constexpr std::size_t LAID_OUT = std::size_t{1} << (sizeof(std::size_t) * 8 - 1);
// In place of a first-field length: the row came by AddOpenFailedRow, its errno in
// the bits below.
constexpr std::size_t OPEN_FAILED = std::size_t{1} << (sizeof(std::size_t) * 8 - 2);
// In place of a first-field length: a row of one of the kinds below, in the bits
// from KIND_SHIFT, and its first-field length or errno in the bits below them.
constexpr std::size_t OTHER_KIND = std::size_t{1} << (sizeof(std::size_t) * 8 - 3);
constexpr int KIND_SHIFT = 40;
constexpr std::size_t LOW_BITS = (std::size_t{1} << KIND_SHIFT) - 1;
enum OtherKind : std::size_t { CONTEXT_ROW, CONTEXT_BREAK, UNMATCHED_FILE, UNLISTED_FOLDER };

constexpr std::size_t Other(OtherKind kind, std::size_t low)
{
    return OTHER_KIND | (std::size_t{kind} << KIND_SHIFT) | low;
}

// Hands `sink` a row of the other kinds, as held with `field`.
void HandOther(std::string_view text, std::size_t field, RowSink& sink)
{
    const std::size_t low = field & LOW_BITS;
    switch ((field & ~OTHER_KIND) >> KIND_SHIFT) {
    case CONTEXT_ROW:
        sink.AddContextRow(text, low);
        break;
    case CONTEXT_BREAK:
        sink.AddContextBreak();
        break;
    case UNMATCHED_FILE:
        sink.AddUnmatchedFile(text);
        break;
    default:
        sink.AddUnlistedFolder(text, static_cast<int>(low));
        break;
    }
}

// Bytes of an open-failure row before its path.
constexpr std::size_t OPEN_FAILED_PREFIX = std::string_view(OPEN_FAILED_FORMAT).find("%s");

}  // namespace

HeldRows::HeldRows(FileQueue& queue, const RowLayout* layout) : m_queue(queue), m_pLayout(layout) {}

HeldRows::~HeldRows() = default;

void HeldRows::Begin(std::size_t index)
{
    m_nIndex = index;
}

void HeldRows::AddRow(std::string_view rowText)
{
    Add(rowText, NO_FIRST_FIELD);
}

void HeldRows::AddFileRow(std::string_view rowText, std::size_t firstFieldLength)
{
    Add(rowText, firstFieldLength);
}

void HeldRows::AddOpenFailedRow(std::string_view rowText, std::string_view path, int error)
{
    static_cast<void>(path);  // the end of the row
    Add(rowText, OPEN_FAILED | static_cast<unsigned>(error));
}

void HeldRows::AddContextRow(std::string_view rowText, std::size_t firstFieldLength)
{
    Add(rowText, Other(CONTEXT_ROW, firstFieldLength));
}

void HeldRows::AddContextBreak()
{
    Add({}, Other(CONTEXT_BREAK, 0));
}

void HeldRows::AddUnmatchedFile(std::string_view path)
{
    Add(path, Other(UNMATCHED_FILE, 0));
}

void HeldRows::AddUnlistedFolder(std::string_view path, int error)
{
    Add(path, Other(UNLISTED_FOLDER, static_cast<unsigned>(error)));
}

// A row in a chunk: its length, its first field's length (or OPEN_FAILED with the
// errno), its bytes. A run of laid-out rows: the length of their bytes, LAID_OUT with
// their count, the bytes. A chunk keeps to its buffer of CHUNK_SIZE bytes: a row that
// would not fit sends it on first, so that a chunk handed on in its buffer fills it.
void HeldRows::Add(std::string_view rowText, std::size_t firstField)
{
    if (!m_chunk.empty() && m_chunk.size() + rowText.size() + ROW_ROOM > CHUNK_SIZE)
        Hand(m_nIndex, false);
    if (m_chunk.empty()) {
        m_nChunkAt = m_nIndex;
        m_chunk.reserve(CHUNK_SIZE);
    }
    if (!AddLaidOut(rowText, firstField)) {
        const std::size_t header[2] = {rowText.size(), firstField};
        m_chunk.append(reinterpret_cast<const char*>(header), sizeof header);
        m_chunk.append(rowText);
        m_nRun = NO_RUN;
    }
    if (m_chunk.size() >= CHUNK_SIZE)
        Hand(m_nIndex, false);  // a row as long as a chunk
}

// Lays the row out at the end of the chunk's last run, or of a new one; false when
// the layout leaves the row as it is.
bool HeldRows::AddLaidOut(std::string_view rowText, std::size_t firstField)
{
    if (m_pLayout == nullptr || firstField == NO_FIRST_FIELD || (firstField & (OPEN_FAILED | OTHER_KIND)) != 0)
        return false;
    const std::size_t before = m_chunk.size();
    const bool fresh = m_nRun == NO_RUN;
    if (fresh)
        m_chunk.append(2 * sizeof(std::size_t), '\0');
    // The rows of one file share their first field, the path.
    const bool sameFile = !fresh && m_nRunFile == m_nIndex;
    if (!m_pLayout->LayOut(rowText, firstField, sameFile, m_chunk)) {
        m_chunk.resize(before);
        return false;
    }
    if (fresh)
        m_nRun = before;
    m_nRunFile = m_nIndex;
    std::size_t header[2];
    std::memcpy(header, m_chunk.data() + m_nRun, sizeof header);
    header[0] = m_chunk.size() - m_nRun - sizeof header;
    header[1] = fresh ? (LAID_OUT | 1) : header[1] + 1;
    std::memcpy(m_chunk.data() + m_nRun, header, sizeof header);
    return true;
}

void HeldRows::BeforeRead()
{
    // Whatever the file due waits for goes now: rows, or files told complete.
    if ((!m_chunk.empty() || m_nDoneFrom < m_nIndex) && m_queue.IsDue(m_nDoneFrom))
        Hand(m_nIndex, false);
}

void HeldRows::End(bool lastOfRun)
{
    if (!lastOfRun && !m_queue.IsDue(m_nDoneFrom))
        return;  // the file's rows wait in the chunk for those of the next files
    Hand(m_nIndex, true);
    m_nDoneFrom = m_nIndex + 1;
}

void HeldRows::Retry()
{
    // The rows of the run's earlier files go first; this file has none.
    if (m_nDoneFrom < m_nIndex)
        Hand(m_nIndex - 1, true);
    m_queue.Retry(m_nIndex, m_nIndex);
    m_nDoneFrom = m_nIndex + 1;
}

void HeldRows::Hand(std::size_t index, bool last)
{
    m_nRun = NO_RUN;
    const std::size_t at = m_chunk.empty() ? index : m_nChunkAt;
    if (m_chunk.size() >= CHUNK_SIZE / 2) {
        // A chunk of half a chunk's size or more goes in its buffer, and the queue
        // gives one back (perhaps none).
        m_queue.Publish(m_nDoneFrom, at, index, m_chunk, last);
    } else {
        // The rest of a run: a copy of its own size, since a chunk held costs the room
        // of its buffer; the buffer stays for the next chunk.
        std::string chunk(m_chunk);
        m_chunk.clear();
        m_queue.Publish(m_nDoneFrom, at, index, chunk, last);
    }
    m_nDoneFrom = index;
}

bool HeldRows::HandOn(std::string_view chunk, RowSink& sink, RowLayout* layout, const std::function<bool()>& goOn)
{
    while (!chunk.empty()) {
        std::size_t header[2];
        std::memcpy(header, chunk.data(), sizeof header);
        const std::string_view text = chunk.substr(sizeof header, header[0]);
        chunk.remove_prefix(sizeof header + header[0]);
        if (header[1] == NO_FIRST_FIELD)
            sink.AddRow(text);
        else if ((header[1] & LAID_OUT) != 0)
            layout->AddLaidOut(text, header[1] & ~LAID_OUT);
        else if ((header[1] & OTHER_KIND) != 0)
            HandOther(text, header[1], sink);
        else if ((header[1] & OPEN_FAILED) != 0)
            sink.AddOpenFailedRow(text, text.substr(OPEN_FAILED_PREFIX), static_cast<int>(header[1] & ~OPEN_FAILED));
        else
            sink.AddFileRow(text, header[1]);
        if (!goOn())
            return false;
    }
    return true;
}

}  // namespace pelkin
