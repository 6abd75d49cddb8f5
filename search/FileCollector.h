#pragma once

#include <string>
#include <vector>

namespace pelkin {

// Walks a folder tree and collects the full path of every file whose full path
// matches a wildcard pattern, in the order the listings deliver the entries:
// depth first and interleaved (a sub-folder's files stand where the sub-folder
// appears in its parent's listing). The walk and its rules are CFolderWalk's: a
// tree of any depth is walked with a fixed, small number of descriptors, links
// cannot make it loop or explode, and a folder that cannot be listed contributes
// nothing.
class CFileCollector {
public:
    CFileCollector();
    virtual ~CFileCollector();

    // Appends every matching file below `folder` to m_arrFiles (and its flag to
    // m_arrNotRegular). `folder` is used exactly as given; a '/' is appended unless
    // it already ends in one. Directories are never tested against the pattern.
    // Reports no failure.
    void Collect(std::string folder, std::string pattern);

    // Full paths of the collected files, in the order collected.
    std::vector<std::string> m_arrFiles;

    // One flag per element of m_arrFiles: true when the walk already saw that the
    // entry is neither a regular file nor a directory (FIFO, socket, device), so it
    // must be reported as unreadable without being opened (opening some devices has
    // side effects, opening a FIFO could block).
    std::vector<bool> m_arrNotRegular;
};

}  // namespace pelkin
