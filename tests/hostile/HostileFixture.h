#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "search/SearchRun.h"
#include "tests/hostile/IsolatedRun.h"
#include "tests/support/TempDir.h"

namespace pelkin::hostile {

std::ostream& operator<<(std::ostream& out, ChildEnd end);

// A scratch folder with the searched folder "root" inside it (so links that
// leave root still stay inside the scratch folder), and searches run in a
// child process with a time limit.
class HostileTest : public ::testing::Test {
protected:
    void SetUp() override;

    // The searched folder, without a trailing slash.
    const std::string& Root() const { return m_strRoot; }
    // Root() + "/" + relative.
    std::string InRoot(const std::string& relative) const { return m_strRoot + "/" + relative; }

    // A request for findText below Root() with the pattern "*", case matched.
    SearchRequest RequestFor(const std::string& findText) const;

    // Runs RunSearch in a child; the outcome's output holds the packed rows. The same
    // child also runs the parallel search (see test::ThrowIfParallelDiffers), and fails
    // (with an exception) when its rows differ.
    static IsolatedOutcome SearchInChild(const SearchRequest& request,
                                         const IsolationOptions& options = {});

    // Below /tmp, where a child that dropped to nobody still reaches it.
    test::TempDir m_scratch{"/tmp"};
    std::string m_strRoot;
};

// rows sorted, for trees whose listing order the test does not fix.
std::vector<std::string> Sorted(std::vector<std::string> rows);

// The match row of a line in a file, as the reference reading makes it.
std::string MatchRow(const std::string& path, int lineNumber, const std::string& line);
// The row of a file that could not be opened, as the reference reading makes it.
std::string OpenFailedRow(const std::string& path);

}  // namespace pelkin::hostile
