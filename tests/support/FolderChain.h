#pragma once

#include <functional>
#include <string>

namespace pelkin::test {

// Folders `name` nested `levels` deep below `root`, made through descriptors so that
// the chain may reach far past the system's path limit, the one at depth d (1 for the
// topmost) holding a file f.txt with fileContent(d). Returns the deepest folder's path.
// Throws std::runtime_error when the system refuses a step.
std::string MakeFolderChain(const std::string& root, int levels, const std::string& name,
                            const std::function<std::string(int depth)>& fileContent);

}  // namespace pelkin::test
