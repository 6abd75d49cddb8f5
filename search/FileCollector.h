#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace pelkin {

// Walks a folder tree and collects the full path of every file whose full path
// matches a wildcard pattern, in the order the listings deliver the entries:
// depth first and interleaved (a sub-folder's files stand where the sub-folder
// appears in its parent's listing). The walk and its rules are FolderWalk's: a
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
    // Folders that cannot be listed go to m_arrUnlisted.
    void Collect(std::string folder, std::string pattern);

    // A folder that could not be listed: its path (without the final '/'), the errno
    // of its opening, and how many files were collected before it.
    struct Unlisted {
        std::string path;
        int error = 0;
        std::size_t before = 0;
    };
    // In walk order.
    std::vector<Unlisted> m_arrUnlisted;

    // Full paths of the collected files, in the order collected.
    std::vector<std::string> m_arrFiles;

    // One flag per element of m_arrFiles: true when the walk already saw that the
    // entry is neither a regular file nor a directory (FIFO, socket, device), so it
    // must be reported as unreadable without being opened (opening some devices has
    // side effects, opening a FIFO could block).
    std::vector<bool> m_arrNotRegular;
};

}  // namespace pelkin
