#pragma once

#include <string>
#include <string_view>

namespace pelkin::test {

// A fresh temporary folder, removed with everything in it (at any depth) on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The folder's path, without a trailing '/'.
    const std::string& Path() const { return m_strPath; }
    // Path() + "/" + relative.
    std::string operator/(std::string_view relative) const;

    // Writes `content` to the file `relative` (creating its folders), returns its full path.
    std::string WriteFile(std::string_view relative, std::string_view content) const;
    // Creates the folder `relative` and its parents, returns its full path.
    std::string MakeDir(std::string_view relative) const;

private:
    std::string m_strPath;
};

// Removes a tree of any depth (runs rm -rf without a shell). Returns true on success.
bool RemoveTree(const std::string& path);

}  // namespace pelkin::test
