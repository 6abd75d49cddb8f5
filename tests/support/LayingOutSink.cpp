#include "tests/support/LayingOutSink.h"

#include <cstring>

namespace pelkin::test {

bool LayingOutSink::LayOut(std::string_view rowText, std::size_t firstFieldLength, std::string& out) const
{
    if (m_nLeaveEvery != 0 && rowText.size() % m_nLeaveEvery == 0)
        return false;
    const std::size_t head[2] = {rowText.size(), firstFieldLength};
    out.append(reinterpret_cast<const char*>(head), sizeof head);
    out.append(rowText);
    return true;
}

void LayingOutSink::AddLaidOut(std::string_view laidOut, std::size_t rowCount)
{
    std::size_t found = 0;
    while (laidOut.size() >= 2 * sizeof(std::size_t)) {
        std::size_t head[2];
        std::memcpy(head, laidOut.data(), sizeof head);
        laidOut.remove_prefix(sizeof head);
        AddFileRow(laidOut.substr(0, head[0]), head[1]);
        laidOut.remove_prefix(std::min(head[0], laidOut.size()));
        ++found;
    }
    countsAgree = countsAgree && found == rowCount && laidOut.empty();
    laidOutRows += found;
    ++runs;
}

}  // namespace pelkin::test
