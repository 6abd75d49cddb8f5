#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pelkin {

// Lays rows out in the form their receiver keeps or prints them, on the threads that
// make them. A parallel search given one (ParallelSettings::layout) has its workers
// lay out each row as they make it, and the caller's thread hands on whole runs of
// laid-out rows (AddLaidOut) instead of one row at a time, so that it does little
// more than pass bytes along. Rows, their order and the sink's thread stay as
// without a layout; the receiver is usually the sink itself.
class RowLayout {
public:
    virtual ~RowLayout() = default;

    // Appends the row (as RowSink::AddFileRow would take it) to `out` in the
    // receiver's form and returns true; or returns false, with `out` unchanged, for a
    // row that is to go to the sink's AddFileRow in its turn instead (rows it has no
    // form for, or rare ones that need the caller's thread). `sameFile`: the row laid
    // out just before it, which AddLaidOut gets in the same run, is of the same file
    // and so has the same first field, which a form may then leave out (the first row
    // of a run never has it). Called on several threads at once, so it must change
    // nothing that is shared. Open-failure rows never come here: they go to the
    // sink's AddOpenFailedRow in their turn.
    virtual bool LayOut(std::string_view rowText, std::size_t firstFieldLength, bool sameFile,
                        std::string& out) const = 0;

    // On the caller's thread, in row order: `rows` rows laid out by LayOut, their
    // bytes one after the other. They lie in the bytes TakeChunk returned for their
    // chunk, and are valid as long as those are.
    virtual void AddLaidOut(std::string_view laidOut, std::size_t rows) = 0;

    // On the caller's thread, before the rows of a chunk the workers made are handed
    // on: returns the chunk's bytes, which the rows and runs are then read from. A
    // receiver that keeps its rows where they were laid out may take the chunk's
    // buffer (moving from `chunk`) and return its bytes where they now are; by
    // default the buffer stays with the run, which reuses it once the chunk is handed
    // on, so that the bytes AddLaidOut gets are valid only during the call.
    virtual std::string_view TakeChunk(std::string& chunk) { return chunk; }
};

}  // namespace pelkin
