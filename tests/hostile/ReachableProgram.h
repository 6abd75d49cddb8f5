#pragma once

#include <string>

#include "tests/support/TempDir.h"

namespace pelkin::hostile {

// A copy of a built program where every user may run it: a folder of its own below
// /tmp, open to all, removed with the copy. A test that runs the program as another
// user runs the copy, since that user may not reach the build tree (a clone in a
// private folder, such as one that mktemp -d makes or root's home).
class ReachableProgram {
public:
    explicit ReachableProgram(const std::string& program);
    ReachableProgram(const ReachableProgram&) = delete;
    ReachableProgram& operator=(const ReachableProgram&) = delete;

    // The copy's path; empty when the program could not be copied (Problem() says why).
    const std::string& Path() const { return m_strPath; }
    const std::string& Problem() const { return m_strProblem; }

private:
    test::TempDir m_dir{"/tmp"};
    std::string m_strPath;
    std::string m_strProblem;
};

}  // namespace pelkin::hostile
