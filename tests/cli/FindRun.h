#pragma once

#include <string>
#include <vector>

#include "tests/hostile/ProgramRun.h"

namespace pelkin::test {

// Runs the built pelkin-find with `args` through the tests' one runner (no shell, a
// time limit, both outputs collected).
hostile::ProgramResult RunFind(const std::vector<std::string>& args, const hostile::ProgramOptions& options = {});

// The same with standard output to the file `path`.
hostile::ProgramResult RunFindInto(const std::vector<std::string>& args, const std::string& path);

}  // namespace pelkin::test
