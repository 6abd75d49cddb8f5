#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "search/RowLayout.h"
#include "tests/support/RecordingSink.h"

namespace pelkin::test {

// A recording sink that is its own row layout: it lays out each row as its length,
// its first field's length and its bytes, and records the rows of each run it gets
// back as though each had come by AddFileRow, so its rows compare with a plain
// recording sink's. It leaves every row whose text has a length divisible by
// `leaveEvery` to AddFileRow (0: none), so that runs are broken now and then.
class LayingOutSink : public RecordingSink, public RowLayout {
public:
    explicit LayingOutSink(std::size_t leaveEvery = 0) : m_nLeaveEvery(leaveEvery) {}

    bool LayOut(std::string_view rowText, std::size_t firstFieldLength, std::string& out) const override;
    void AddLaidOut(std::string_view laidOut, std::size_t rows) override;

    std::size_t laidOutRows = 0;   // rows that came laid out
    std::size_t runs = 0;          // runs of them
    bool countsAgree = true;       // every run held as many rows as it said

private:
    std::size_t m_nLeaveEvery;
};

}  // namespace pelkin::test
