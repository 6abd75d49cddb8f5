#pragma once

#include <string>
#include <string_view>

namespace pelkin {

// One folder held open, so that what lies below it is opened relative to it: the
// system then looks up a name or two instead of walking the whole path again, and a
// path of any length can be reached. Collected paths come folder by folder, so most
// files share the folder of the one before, and most folders lie below the one
// listed before them.
//
// A folder is reached from the one held when its path starts with the held folder's
// path, else from the start of its own path; a path of PATH_MAX bytes or more is
// opened in pieces, and one through more links than one lookup follows in shorter
// ones (OpenPath), so no system call receives the one or fails on the other. At
// most one descriptor is held between calls, three during one.
class ParentFolder {
public:
    ParentFolder();
    virtual ~ParentFolder();
    ParentFolder(const ParentFolder&) = delete;
    ParentFolder& operator=(const ParentFolder&) = delete;

    // Where to open the file `path` from: holds the folder that holds it, sets
    // `folderFd` to its descriptor and returns the name within it (pointing into
    // `path`). When that folder cannot be held, sets AT_FDCWD and returns `path`
    // unchanged, with errno telling why; so it does for a path without a folder,
    // one that ends in '/', and one whose last name alone is PATH_MAX bytes or more
    // (errno ENAMETOOLONG): no system call could take that name.
    const char* Resolve(const char* path, int& folderFd);

    // Opens the folder `folder` (its path, ending in '/') to read its listing, and
    // holds it in place of the folder held before. Returns its descriptor, owned by
    // this object and positioned at the listing's start, or -1 with errno set.
    int HoldFolder(std::string_view folder);

private:
    int Reach(std::string_view folder, int flags) const;
    void Hold(std::string_view folder, int fd);
    void Close();

    std::string m_strFolder;  // the folder held, as it stands in the paths (ending in '/')
    int m_fd = -1;
};

}  // namespace pelkin
