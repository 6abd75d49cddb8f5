#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "search/FileQueue.h"
#include "search/RowSink.h"

namespace pelkin {

// A worker's sink in a parallel search: the rows of the files it searches, a run of
// consecutive ones, held in chunks of bytes and handed to the queue. A file without
// rows is told to the queue only with the next chunk, at the end of the run, or at
// once when it is due, so most files cost the queue's lock nothing. HandOn gives the
// rows of a chunk to the real sink, on the thread that hands rows on.
class CHeldRows : public RowSink {
public:
    // Rows are handed to the queue in chunks of about this many bytes.
    static constexpr std::size_t CHUNK_SIZE = 64 * 1024;

    explicit CHeldRows(CFileQueue& queue);
    ~CHeldRows() override;

    // The first file of a run.
    void BeginRun(std::size_t index) { m_nDoneFrom = index; }
    // The file to which the rows now belong.
    void Begin(std::size_t index);
    void AddRow(std::string_view rowText) override;
    void AddFileRow(std::string_view rowText, std::size_t firstFieldLength) override;
    void AddOpenFailedRow(std::string_view rowText, std::string_view path, int error) override;
    // Before each read: the file due hands on the rows it has, so that they stream.
    void BeforeRead();
    // The file's rows are complete; `lastOfRun`: it is the last file of the run.
    void End(bool lastOfRun);
    // The file is left to the thread that hands rows on (see CFileQueue::Retry).
    void Retry();

    // Hands every row of `chunk` to `sink` in order, as long as `goOn` says so after
    // each; false when it stopped.
    static bool HandOn(std::string_view chunk, RowSink& sink, const std::function<bool()>& goOn);

private:
    void Add(std::string_view rowText, std::size_t firstField);
    void Hand(bool last);

    CFileQueue& m_queue;
    std::size_t m_nDoneFrom = 0;  // the first file of the run not yet told complete
    std::size_t m_nIndex = 0;     // the file being searched
    std::string m_chunk;  // rows not yet handed to the queue; its room is kept
};

}  // namespace pelkin
