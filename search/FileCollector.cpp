#include "search/FileCollector.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstring>
#include <set>
#include <utility>

#include "search/WildcardMatch.h"

namespace pelkin {

namespace {

// What the walk needs to know of one listing entry.
enum class EntryKind { Directory, File, NotRegular };

struct Entry {
    std::string name;
    EntryKind kind = EntryKind::File;
    bool viaLink = false;  // the name is a symbolic link (to what `kind` says)
};

// A folder by its identity, whatever path reaches it.
using FolderId = std::pair<dev_t, ino_t>;

// One folder being walked: its path (ending in '/'), its listing while that is
// open, and the entries read ahead when the listing was closed to descend.
struct Level {
    std::string folder;
    DIR* listing = nullptr;
    std::vector<Entry> pending;
    std::size_t nextPending = 0;
    dev_t device = 0;
    ino_t inode = 0;
};

bool IsDotOrDotDot(const char* name)
{
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

EntryKind KindFromMode(mode_t mode)
{
    if (S_ISDIR(mode))
        return EntryKind::Directory;
    if (S_ISREG(mode))
        return EntryKind::File;
    return EntryKind::NotRegular;
}

// Kind of an entry from the listing's type, following links through fstatat.
// An entry that cannot be looked at (a dangling or looping link) counts as a file:
// opening it later fails and reports it.
EntryKind KindOf(DIR* listing, const dirent& entry, bool& viaLink)
{
    viaLink = entry.d_type == DT_LNK;
    switch (entry.d_type) {
    case DT_DIR:
        return EntryKind::Directory;
    case DT_REG:
        return EntryKind::File;
    case DT_FIFO:
    case DT_SOCK:
    case DT_CHR:
    case DT_BLK:
        return EntryKind::NotRegular;
    default:
        break;
    }
    struct stat st {};
    if (entry.d_type == DT_UNKNOWN) {
        // Listings without types: look at the name itself first, to tell a link.
        if (fstatat(dirfd(listing), entry.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            return EntryKind::File;
        viaLink = S_ISLNK(st.st_mode);
        if (!viaLink)
            return KindFromMode(st.st_mode);
    }
    if (fstatat(dirfd(listing), entry.d_name, &st, 0) != 0)
        return EntryKind::File;
    return KindFromMode(st.st_mode);
}

Entry MakeEntry(DIR* listing, const dirent& raw)
{
    Entry entry{raw.d_name, EntryKind::Directory, false};
    if (!IsDotOrDotDot(raw.d_name))
        entry.kind = KindOf(listing, raw, entry.viaLink);
    return entry;
}

// Reads the next entry of a level: from its open listing, else from its pending entries.
// A listing that ends (or fails) is closed.
bool NextEntry(Level& level, Entry& entry)
{
    if (level.listing != nullptr) {
        const dirent* raw = readdir(level.listing);
        if (raw != nullptr) {
            entry = MakeEntry(level.listing, *raw);
            return true;
        }
        closedir(level.listing);
        level.listing = nullptr;
    }
    if (level.nextPending < level.pending.size()) {
        entry = std::move(level.pending[level.nextPending++]);
        return true;
    }
    return false;
}

// Reads the rest of a level's listing into its pending entries and closes it,
// so that descending into a sub-folder keeps only one listing open.
void ReadAhead(Level& level)
{
    if (level.listing == nullptr)
        return;
    std::vector<Entry> rest;
    while (const dirent* raw = readdir(level.listing)) {
        if (IsDotOrDotDot(raw->d_name))
            continue;
        rest.push_back(MakeEntry(level.listing, *raw));
    }
    closedir(level.listing);
    level.listing = nullptr;
    // While the listing was open nothing was pending: the rest keeps its listing order.
    level.pending = std::move(rest);
    level.nextPending = 0;
}

bool IsAncestor(const std::vector<Level>& levels, dev_t device, ino_t inode)
{
    for (const Level& level : levels) {
        if (level.device == device && level.inode == inode)
            return true;
    }
    return false;
}

// Starts walking `folder` (ending in '/') as a new level, unless it cannot be listed
// or is one of the levels already being walked. A folder reached through a link is
// walked through a link only once in a walk: links that reach the same folders by
// ever more paths (folders linking to each other, /proc, /sys) would otherwise make
// the walk grow without practical bound.
void EnterFolder(std::vector<Level>& levels, std::string folder, bool viaLink, std::set<FolderId>& linkedFolders)
{
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr)
        return;
    struct stat st {};
    const bool known = fstat(dirfd(listing), &st) == 0;
    if (known && (IsAncestor(levels, st.st_dev, st.st_ino) ||
                  (viaLink && !linkedFolders.insert(FolderId(st.st_dev, st.st_ino)).second))) {
        closedir(listing);
        return;
    }
    Level level;
    level.folder = std::move(folder);
    level.listing = listing;
    level.device = st.st_dev;
    level.inode = st.st_ino;
    levels.push_back(std::move(level));
}

}  // namespace

CFileCollector::CFileCollector() = default;

CFileCollector::~CFileCollector() = default;

void CFileCollector::Collect(std::string folder, std::string pattern)
{
    // The names are C strings to the system: nothing after a NUL byte counts.
    folder.resize(std::strlen(folder.c_str()));
    if (folder.empty() || folder.back() != '/')
        folder += '/';

    std::vector<Level> levels;
    std::set<FolderId> linkedFolders;
    EnterFolder(levels, std::move(folder), false, linkedFolders);

    Entry entry;
    std::string path;
    while (!levels.empty()) {
        Level& level = levels.back();
        if (!NextEntry(level, entry)) {
            levels.pop_back();
            continue;
        }
        if (IsDotOrDotDot(entry.name.c_str()))
            continue;
        path.assign(level.folder).append(entry.name);
        if (entry.kind == EntryKind::Directory) {
            ReadAhead(level);
            path += '/';
            EnterFolder(levels, path, entry.viaLink, linkedFolders);  // may reallocate `levels`: `level` is not used after this
            continue;
        }
        if (WildcardMatch(pattern.c_str(), path.c_str())) {
            m_arrFiles.push_back(path);
            m_arrNotRegular.push_back(entry.kind == EntryKind::NotRegular);
        }
    }
}

}  // namespace pelkin
