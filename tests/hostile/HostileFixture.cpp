/*
 * Gives the hostile tests their searched folder and runs their searches in a forked child. The
 * rows travel from the child as one packed string, which the tests unpack and compare with rows
 * built by the reference reading. SetUp has to run first, because the requests are built from the
 * folder it creates.
 */
#include "tests/hostile/HostileFixture.h"

#include <algorithm>

#include "tests/hostile/RowPacking.h"
#include "tests/hostile/TreeBuilder.h"
#include "tests/reference/ReferenceReading.h"
#include "tests/support/ParallelOracle.h"
#include "tests/support/RecordingSink.h"

namespace pelkin::hostile {

std::ostream& operator<<(std::ostream& out, ChildEnd end)
{
    switch (end) {
    case ChildEnd::Returned: return out << "returned";
    case ChildEnd::Skipped: return out << "skipped";
    case ChildEnd::Crashed: return out << "crashed";
    case ChildEnd::TimedOut: return out << "timed out";
    }
    return out;
}

void HostileTest::SetUp()
{
    m_strRoot = m_scratch / "root";
    MakeFolder(m_strRoot);
}

SearchRequest HostileTest::RequestFor(const std::string& findText) const
{
    return SearchRequest{findText, m_strRoot, "*", true, false};
}

IsolatedOutcome HostileTest::SearchInChild(const SearchRequest& request, const IsolationOptions& options)
{
    // Capturing by reference is enough, since RunIsolated returns only once the child is done. An
    // exception from the parallel check ends the child with a nonzero exit, and its message lands
    // in the outcome's description.
    return RunIsolated(options, [&request] {
        test::RecordingSink sink;
        RunSearch(request, sink);
        // Every hostile tree is searched on several threads too, in the same child
        // (same limits, same user): the rows must be the same, byte for byte.
        test::ThrowIfParallelDiffers(request, sink);
        return PackRows(sink.rows);
    });
}

std::vector<std::string> Sorted(std::vector<std::string> rows)
{
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::string MatchRow(const std::string& path, int lineNumber, const std::string& line)
{
    return reference::ReferenceMatchRow(path, lineNumber, line);
}

std::string OpenFailedRow(const std::string& path)
{
    return reference::ReferenceOpenFailedRow(path);
}

}  // namespace pelkin::hostile
