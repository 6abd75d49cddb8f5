#include "search/FolderWalk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <set>
#include <string_view>
#include <utility>

#include "search/FileIdentity.h"
#include "search/WildcardMatch.h"

namespace pelkin {

namespace {

enum class EntryKind : unsigned char { Directory, File, NotRegular };

// Bytes of a listing read at once.
constexpr std::size_t LISTING_READ_SIZE = 32768;

bool IsDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

EntryKind KindFromMode(mode_t mode)
{
    if (S_ISDIR(mode))
        return EntryKind::Directory;
    if (S_ISREG(mode))
        return EntryKind::File;
    return EntryKind::NotRegular;
}

}  // namespace

enum class FolderWalk::State : unsigned char {
    Queued,    // not listed yet
    Listing,   // being listed
    Listed,    // entries read: the walk walks it
    Unlisted,  // cannot be listed, or one of its own ancestors: contributes nothing
    Retry,     // a helper ran out of descriptors: the walk lists it itself
};

struct FolderWalk::Entry {
    std::size_t textAt = 0;        // in the listing's texts: a file's full path, a folder's name
    std::size_t textLength = 0;
    EntryKind kind = EntryKind::File;
    bool viaLink = false;          // the name is a symbolic link (to what `kind` says)
    FileIdentity target{};         // a link to a folder: the folder it reaches
    std::unique_ptr<Node> folder;  // a folder: made when the listing is read, or when the walk takes the link
};

struct FolderWalk::Node {
    Node(std::string folderPath, const Node* up) : path(std::move(folderPath)), parent(up) {}

    std::string path;              // ends in '/'
    const Node* parent;            // the folder it was met in; null for the start
    State state = State::Queued;   // guarded by the walk's mutex
    int error = 0;                 // Unlisted: the errno of its opening; 0 for an ancestor
    bool known = false;            // whether `id` could be read
    FileIdentity id{};             // the folder itself, whatever path reaches it
    std::vector<Entry> entries;    // once listed; freed when the walk has passed the folder
    // The entries' texts one after another, in one block: a listing costs the heap of
    // the thread that read it a few blocks, not one for each name, and the walk's
    // thread frees them as few.
    std::string texts;
    std::size_t bytes = 0;         // memory of the entries, for the read-ahead limit
    std::size_t queueSlot = NOT_QUEUED;

    std::string_view Text(const Entry& entry) const { return std::string_view(texts).substr(entry.textAt, entry.textLength); }

    static constexpr std::size_t NOT_QUEUED = static_cast<std::size_t>(-1);
};

struct FolderWalk::Level {
    Node* node;
    std::size_t next;  // the next entry to walk
};

namespace {

// Whether `id` is the folder `node` or one of the folders above it in the walk.
template <typename NodeT>
bool IsAncestor(const NodeT* node, const FileIdentity& id)
{
    for (; node != nullptr; node = node->parent) {
        if (node->known && node->id == id)
            return true;
    }
    return false;
}

// Kind of an entry from the listing's type, following links through fstatat (which
// also gives the identity of the folder a link reaches). An entry that cannot be
// looked at (a dangling or looping link) counts as a file: opening it later fails
// and reports it.
EntryKind KindOf(int folderFd, const char* name, unsigned char type, bool& viaLink, FileIdentity& target)
{
    viaLink = type == DT_LNK;
    switch (type) {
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
    if (type == DT_UNKNOWN) {
        // Listings without types: look at the name itself first, to tell a link.
        if (fstatat(folderFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            return EntryKind::File;
        viaLink = S_ISLNK(st.st_mode);
        if (!viaLink)
            return KindFromMode(st.st_mode);
    }
    if (fstatat(folderFd, name, &st, 0) != 0)
        return EntryKind::File;
    target = FileIdentity(st.st_dev, st.st_ino);
    return KindFromMode(st.st_mode);
}

}  // namespace

FolderWalk::FolderWalk(std::string folder, std::string pattern) : m_strPattern(std::move(pattern))
{
    m_strPattern.resize(std::strlen(m_strPattern.c_str()));
    folder.resize(std::strlen(folder.c_str()));
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    m_pStart = std::make_unique<Node>(std::move(folder), nullptr);
}

FolderWalk::~FolderWalk() = default;

void FolderWalk::Stop()
{
    const std::lock_guard lock(m_mutex);
    m_bStopped = true;
    m_cvListed.notify_all();
}

void FolderWalk::Notify(std::size_t queued) const
{
    if (queued > 0 && m_onQueued)
        m_onQueued(queued);
}

// Reads the listing of `node` into its entries: its folders, and the files whose
// full path matches the pattern. Touches nothing but the node, and of the nodes above
// it only what no one changes while it is listed.
FolderWalk::State FolderWalk::List(Node& node, ParentFolder& heldFolder) const
{
    const int fd = heldFolder.HoldFolder(node.path);
    if (fd < 0) {
        node.error = errno;
        return errno == EMFILE || errno == ENFILE ? State::Retry : State::Unlisted;
    }
    node.error = 0;
    struct stat st {};
    node.known = fstat(fd, &st) == 0;
    node.id = FileIdentity(st.st_dev, st.st_ino);
    if (node.known && IsAncestor(node.parent, node.id))
        return State::Unlisted;
    std::string path = node.path;
    // On the heap: a thread's stack may be a few KiB (ulimit -s), and the listing
    // wants large reads.
    const std::unique_ptr<char[]> block = std::make_unique_for_overwrite<char[]>(LISTING_READ_SIZE);
    char* const buffer = block.get();
    for (;;) {
        const ssize_t got = getdents64(fd, buffer, LISTING_READ_SIZE);
        if (got <= 0) {
            if (got < 0 && errno == EINTR)
                continue;
            break;  // the end, or a listing that failed part way: the end
        }
        for (ssize_t at = 0; at < got;) {
            const auto* raw = reinterpret_cast<const dirent64*>(buffer + at);
            at += raw->d_reclen;
            if (IsDotOrDotDot(raw->d_name))
                continue;
            Entry entry;
            entry.kind = KindOf(fd, raw->d_name, raw->d_type, entry.viaLink, entry.target);
            path.resize(node.path.size());
            path.append(raw->d_name);
            std::string_view text = raw->d_name;
            if (entry.kind != EntryKind::Directory) {
                if (!WildcardMatch(m_strPattern.c_str(), path.c_str()))
                    continue;
                text = path;
            } else if (!entry.viaLink) {
                entry.folder = std::make_unique<Node>(path + '/', &node);
                node.bytes += sizeof(Node) + entry.folder->path.capacity();
            }
            entry.textAt = node.texts.size();
            entry.textLength = text.size();
            node.texts.append(text);
            node.entries.push_back(std::move(entry));
        }
    }
    // What the listing holds, with the room its blocks keep to grow.
    node.bytes += node.entries.capacity() * sizeof(Entry) + node.texts.capacity();
    return State::Listed;
}

// Under the lock: records how the listing of `node` ended and queues its sub-folders
// for listing ahead, the first on top. Returns how many were queued.
std::size_t FolderWalk::Publish(Node& node, State listed)
{
    node.state = listed;
    std::size_t queued = 0;
    if (listed == State::Listed) {
        m_nListedBytes += node.bytes;
        for (auto entry = node.entries.rbegin(); entry != node.entries.rend(); ++entry) {
            if (entry->folder == nullptr)
                continue;
            entry->folder->queueSlot = m_queue.size();
            m_queue.push_back(entry->folder.get());
            ++queued;
        }
    }
    if (m_pAwaited == &node)
        m_cvListed.notify_all();
    return queued;
}

// Lists `node`, taken out of the queue under `lock`, with the lock let go meanwhile,
// and publishes how the listing ended (`outOfDescriptors` when it ran out of them);
// returns that, with the lock let go.
FolderWalk::State FolderWalk::ListAndPublish(Node& node, ParentFolder& heldFolder, std::unique_lock<std::mutex>& lock,
                                               State outOfDescriptors)
{
    node.state = State::Listing;
    lock.unlock();
    State listed = List(node, heldFolder);
    if (listed == State::Retry)
        listed = outOfDescriptors;
    lock.lock();
    const std::size_t queued = Publish(node, listed);
    lock.unlock();
    Notify(queued);
    return listed;
}

// Under the lock: takes a queued node out of the queue, which only ever changes at its top.
void FolderWalk::Unqueue(Node& node)
{
    if (node.queueSlot == Node::NOT_QUEUED)
        return;
    m_queue[node.queueSlot] = nullptr;
    while (!m_queue.empty() && m_queue.back() == nullptr)
        m_queue.pop_back();
    node.queueSlot = Node::NOT_QUEUED;
}

// Makes sure `node` is listed, listing it here unless a helper is already at it.
// True when the walk is to walk it.
bool FolderWalk::Obtain(Node& node, Output& out, ParentFolder& heldFolder)
{
    std::unique_lock lock(m_mutex);
    if (node.state == State::Listing) {
        lock.unlock();
        out.OnWait();
        lock.lock();
        m_pAwaited = &node;
        m_cvListed.wait(lock, [&] { return node.state != State::Listing || IsStopped(); });
        m_pAwaited = nullptr;
    }
    if (node.state == State::Queued || node.state == State::Retry) {
        Unqueue(node);
        // Out of descriptors here too: as any folder that cannot be listed.
        return ListAndPublish(node, heldFolder, lock, State::Unlisted) == State::Listed;
    }
    return node.state == State::Listed;
}

bool FolderWalk::ObtainOrTell(Node& node, Output& out, ParentFolder& heldFolder)
{
    if (Obtain(node, out, heldFolder))
        return true;
    // Once stopped, a helper may still be listing the folder (Obtain did not wait for
    // it): its error is not to be read, and nothing is told any more.
    if (IsStopped())
        return false;
    if (node.error != 0) {
        const std::string_view path = node.path;
        out.OnUnlisted(path.size() > 1 ? path.substr(0, path.size() - 1) : path, node.error);
    }
    return false;
}

// The walk has passed `node`: its listing goes, and with it the nodes of its sub-folders.
void FolderWalk::Finish(Node& node)
{
    {
        const std::lock_guard lock(m_mutex);
        m_nListedBytes -= node.bytes;
        node.bytes = 0;
    }
    std::vector<Entry>().swap(node.entries);
    std::string().swap(node.texts);
}

void FolderWalk::Walk(Output& out)
{
    ParentFolder heldFolder;  // the walking thread's, closed by it
    if (!ObtainOrTell(*m_pStart, out, heldFolder))
        return;
    std::vector<Level> levels{Level{m_pStart.get(), 0}};
    std::set<FileIdentity> linkedFolders;
    while (!levels.empty() && !IsStopped()) {
        Level& level = levels.back();
        Node& node = *level.node;
        if (level.next == node.entries.size()) {
            Finish(node);
            levels.pop_back();
            continue;
        }
        Entry& entry = node.entries[level.next++];
        if (entry.kind != EntryKind::Directory) {
            out.OnFile(node.Text(entry), entry.kind == EntryKind::NotRegular);
            continue;
        }
        if (entry.viaLink) {
            if (IsAncestor(&node, entry.target) || linkedFolders.contains(entry.target))
                continue;
            std::string path = node.path;
            path.append(node.Text(entry)).push_back('/');
            entry.folder = std::make_unique<Node>(std::move(path), &node);
        }
        Node& folder = *entry.folder;
        if (!ObtainOrTell(folder, out, heldFolder))
            continue;
        // A link claims its folder only once the folder is listed: if it vanished or
        // cannot be listed through this link, a later link may still walk it.
        if (entry.viaLink && folder.known)
            linkedFolders.insert(folder.id);
        levels.push_back(Level{&folder, 0});  // `level` and `node` are not used after this
    }
}

bool FolderWalk::ListAhead(ParentFolder& heldFolder)
{
    std::unique_lock lock(m_mutex);
    if (IsStopped() || m_nListedBytes >= READ_AHEAD_LIMIT)
        return false;
    Node* node = nullptr;
    while (node == nullptr && !m_queue.empty()) {
        node = m_queue.back();
        m_queue.pop_back();
    }
    if (node == nullptr)
        return false;
    node->queueSlot = Node::NOT_QUEUED;
    ListAndPublish(*node, heldFolder, lock, State::Retry);
    return true;
}

}  // namespace pelkin
