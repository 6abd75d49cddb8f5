#pragma once

#include <string>

#include "search/SearchRun.h"
#include "tests/support/RecordingSink.h"

namespace pelkin::test {

// The thread counts the parallel search is checked with: few, odd, many, far more
// than the files of a small tree or the descriptors a low limit leaves.
inline constexpr int ORACLE_THREADS[] = {2, 3, 8, 64};

// Runs RunParallelSearch with each of ORACLE_THREADS, and with a few of them with a
// row layout too (LayingOutSink), and compares its rows, byte for byte and with their
// first fields' lengths, with `oneThread`, the rows RunSearch gave for the same
// request and settings. Empty when all are the same; else what differed
// first, readable.
std::string ParallelDifference(const SearchRequest& request, const RecordingSink& oneThread,
                               const SearchSettings& settings = {});

// As ParallelDifference; throws std::runtime_error ("the parallel search differs: ...")
// when it finds a difference, for checks run in a child that report by exception.
void ThrowIfParallelDiffers(const SearchRequest& request, const RecordingSink& oneThread,
                            const SearchSettings& settings = {});

}  // namespace pelkin::test
