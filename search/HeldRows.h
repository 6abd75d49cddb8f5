#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "search/FileQueue.h"
#include "search/RowLayout.h"
#include "search/RowSink.h"

namespace pelkin {

// A worker's sink in a parallel search: the rows of the files it searches, a run of
// consecutive ones, held in chunks of bytes and handed to the queue. A chunk goes to
// the queue once it is full, at the end of the run, or as soon as the first file not
// yet told complete is due; until then the rows of the next files join it, and files
// without rows are told only with it. So a run of files with few rows each costs the
// queue's lock, and the thread that hands rows on, one chunk, not one a file. HandOn
// gives the rows of a chunk to the real sink, on the thread that hands rows on.
class HeldRows : public RowSink {
public:
    // Rows are handed to the queue in chunks of about this many bytes.
    static constexpr std::size_t CHUNK_SIZE = 64 * 1024;
    // What a row is reckoned to take in a chunk besides its text (its header, or what
    // a layout adds), to tell whether it still fits.
    static constexpr std::size_t ROW_ROOM = 64;

    // `layout`, when given, lays out the rows it takes (see RowLayout).
    explicit HeldRows(FileQueue& queue, const RowLayout* layout = nullptr);
    ~HeldRows() override;

    // The first file of a run.
    void BeginRun(std::size_t index) { m_nDoneFrom = index; }
    // The file to which the rows now belong.
    void Begin(std::size_t index);
    void AddRow(std::string_view rowText) override;
    void AddFileRow(std::string_view rowText, std::size_t firstFieldLength) override;
    void AddOpenFailedRow(std::string_view rowText, std::string_view path, int error) override;
    void AddContextRow(std::string_view rowText, std::size_t firstFieldLength) override;
    void AddContextBreak() override;
    void AddUnmatchedFile(std::string_view path) override;
    void AddUnlistedFolder(std::string_view path, int error) override;
    // Before each read: the file due hands on the rows it has, so that they stream.
    void BeforeRead();
    // The file's rows are complete; `lastOfRun`: it is the last file of the run.
    void End(bool lastOfRun);
    // The file is left to the thread that hands rows on (see FileQueue::Retry).
    void Retry();

    // Hands every row of `chunk` to `sink` in order, runs of laid-out rows to
    // `layout` (the one the rows were held with), as long as `goOn` says so after
    // each; false when it stopped.
    static bool HandOn(std::string_view chunk, RowSink& sink, RowLayout* layout, const std::function<bool()>& goOn);

private:
    void Add(std::string_view rowText, std::size_t firstField);
    bool AddLaidOut(std::string_view rowText, std::size_t firstField);
    // Hands the chunk (perhaps empty) on, up to file `index`; `last`: its rows are complete.
    void Hand(std::size_t index, bool last);

    FileQueue& m_queue;
    const RowLayout* m_pLayout;
    std::size_t m_nDoneFrom = 0;  // the first file of the run not yet told complete
    std::size_t m_nIndex = 0;     // the file being searched
    std::size_t m_nChunkAt = 0;   // the first file whose rows are in the chunk
    std::string m_chunk;  // rows not yet handed to the queue; its room is kept
    std::size_t m_nRun = NO_RUN;  // where the head of the chunk's last run of laid-out rows is
    std::size_t m_nRunFile = 0;   // the file of that run's last row
    static constexpr std::size_t NO_RUN = static_cast<std::size_t>(-1);
};

}  // namespace pelkin
