#pragma once

#include <string>

namespace pelkin {

// The folder of the file opened last, held open so that the next file of the same
// folder is opened relative to it: the system then looks up one name instead of
// walking the whole path again. Collected paths come folder by folder, so most
// files share the folder of the one before.
class CParentFolder {
public:
    CParentFolder();
    virtual ~CParentFolder();
    CParentFolder(const CParentFolder&) = delete;
    CParentFolder& operator=(const CParentFolder&) = delete;

    // Where to open `path` from: sets `folderFd` to the descriptor of the folder
    // that holds it and returns the name within that folder; when that folder
    // cannot be held, sets AT_FDCWD and returns `path` unchanged. The name points
    // into `path`.
    const char* Resolve(const char* path, int& folderFd);

private:
    void Close();

    std::string m_strFolder;  // the folder held, as it stands in the paths
    int m_fd = -1;
};

}  // namespace pelkin
