#pragma once

#include <string>

namespace pelkin::hostile {

// A fresh folder under /tmp that everybody may traverse (mode 0755, so a
// child that dropped to an unprivileged user still reaches it), removed with
// everything below it on destruction, however deep, odd or unreadable.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The folder's path, without a trailing slash.
    const std::string& Path() const { return m_strPath; }
    // Path() + "/" + relative.
    std::string operator/(const std::string& relative) const;

private:
    std::string m_strPath;
};

// Removes path and everything below it without following links, with one
// open folder at a time, so trees deeper than the system's path limit go too.
void RemoveTree(const std::string& path);

}  // namespace pelkin::hostile
