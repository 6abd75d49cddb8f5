#pragma once

#include <fcntl.h>

#include <random>
#include <string>
#include <string_view>

#include "tests/churn/ChurnTree.h"

namespace pelkin::churn {

// Writes `bytes` to `path` with one write(2) (`flags`: O_TRUNC to write the file anew,
// O_APPEND to add to it) from page-aligned memory, so that a reader sees the file
// grow a page at a time; false when it could not.
bool WriteWhole(const std::string& path, std::string_view bytes, int flags = O_TRUNC);

// One of the writers that change a ChurnTree while it is searched, each change one
// that keeps every file whole lines: written anew with one write, appended to,
// truncated to whole lines, renamed away and back, replaced through a rename, its
// folder renamed away and back or replaced by a link to itself; or the one that
// rewrites the numbered file in place.
class ChurnWriter {
public:
    ChurnWriter(const ChurnTree& tree, unsigned seed) : m_tree(tree), m_random(seed) {}

    // Changes the tree until the process is killed (run it in a child of its own).
    [[noreturn]] void Run();
    // Truncates the tree's numbered file to a line boundary and writes the rest back,
    // again and again until the process is killed: every version holds line N in its place.
    [[noreturn]] void RewriteNumbered();

private:
    void ChangeOnce();
    void MoveFolderAway(const std::string& folder);

    const ChurnTree& m_tree;
    std::mt19937 m_random;
};

}  // namespace pelkin::churn
