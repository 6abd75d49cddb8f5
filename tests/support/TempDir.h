#pragma once

#include <string>
#include <string_view>

namespace pelkin::test {

// A fresh folder that everybody may traverse (mode 0755, so a child that dropped
// to an unprivileged user still reaches it), removed with everything below it on
// destruction, however deep, odd or unreadable.
class TempDir {
public:
    // Made below `base`: by default $TMPDIR, or /tmp when that is unset or empty.
    explicit TempDir(const std::string& base = DefaultBase());
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // $TMPDIR, or /tmp when that is unset or empty.
    static std::string DefaultBase();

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

// Removes path and everything below it without following links, with one open
// folder at a time, so trees deeper than the system's path limit go too; folders
// are made accessible on the way. Returns true when path is gone.
bool RemoveTree(const std::string& path);

}  // namespace pelkin::test
