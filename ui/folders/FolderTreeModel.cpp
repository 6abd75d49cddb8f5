#include "ui/folders/FolderTreeModel.h"

#include <QFileIconProvider>
#include <QString>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

#include "ui/paths/PathText.h"

namespace pelkin {

struct FolderTreeModel::Node {
    std::string name;  // bytes as the file system holds them
    std::string path;  // absolute, bytes
    bool isLink = false;
    bool listed = false;
    Node* parent = nullptr;
    int row = 0;
    std::vector<std::unique_ptr<Node>> children;
};

namespace {

struct Entry {
    std::string name;
    QString shown;
    bool isLink;
};

bool IsFolderEntry(int dirFd, const dirent& entry, bool& isLink)
{
    isLink = entry.d_type == DT_LNK;
    if (entry.d_type == DT_DIR)
        return true;
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN)
        return false;
    struct stat st {};
    if (entry.d_type == DT_UNKNOWN && ::fstatat(dirFd, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) == 0)
        isLink = S_ISLNK(st.st_mode);
    return ::fstatat(dirFd, entry.d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
}

// The visible subfolders of a folder, in the order a file manager shows them.
std::vector<Entry> ListFolders(const std::string& path)
{
    std::vector<Entry> folders;
    DIR* dir = ::opendir(path.c_str());
    if (!dir)
        return folders;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        bool isLink = false;
        if (IsFolderEntry(::dirfd(dir), *entry, isLink))
            folders.push_back({entry->d_name, QString::fromUtf8(entry->d_name), isLink});
    }
    ::closedir(dir);
    std::sort(folders.begin(), folders.end(), [](const Entry& a, const Entry& b) {
        const int order = a.shown.compare(b.shown, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a.name < b.name;
    });
    return folders;
}

std::string JoinPath(const std::string& folder, const std::string& name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

std::vector<std::string> SplitPath(const std::string& path)
{
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    while (start < path.size()) {
        const auto end = std::min(path.find('/', start), path.size());
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

}  // namespace

FolderTreeModel::FolderTreeModel(const std::string& top, QObject* parent)
    : QAbstractItemModel(parent), m_invisibleRoot(std::make_unique<Node>())
{
    const QFileIconProvider icons;
    m_folderIcon = icons.icon(QFileIconProvider::Folder);
    m_driveIcon = icons.icon(QFileIconProvider::Drive);

    auto node = std::make_unique<Node>();
    node->path = top;
    node->name = top == "/" ? top : top.substr(top.rfind('/') + 1);
    node->parent = m_invisibleRoot.get();
    m_invisibleRoot->children.push_back(std::move(node));
    m_invisibleRoot->listed = true;
}

FolderTreeModel::~FolderTreeModel() = default;

QModelIndex FolderTreeModel::IndexOf(const std::string& path)
{
    Node* node = m_invisibleRoot->children.front().get();
    const std::vector<std::string> top = SplitPath(node->path);
    const std::vector<std::string> parts = SplitPath(path);
    if (path.empty() || path.front() != '/' || parts.size() < top.size() || !std::equal(top.begin(), top.end(), parts.begin()))
        return {};
    for (auto part = parts.begin() + static_cast<std::ptrdiff_t>(top.size()); part != parts.end(); ++part) {
        if (!node->listed)
            List(*node, IndexOfNode(node));
        auto child = std::find_if(node->children.begin(), node->children.end(),
                                  [&](const std::unique_ptr<Node>& c) { return c->name == *part; });
        if (child == node->children.end())
            return {};
        node = child->get();
    }
    return IndexOfNode(node);
}

std::string FolderTreeModel::PathOf(const QModelIndex& item) const
{
    const Node* node = NodeOf(item);
    return node == m_invisibleRoot.get() ? std::string() : node->path;
}

bool FolderTreeModel::IsLink(const QModelIndex& item) const
{
    return NodeOf(item)->isLink;
}

QModelIndex FolderTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    const Node* node = NodeOf(parent);
    if (column != 0 || row < 0 || row >= static_cast<int>(node->children.size()))
        return {};
    return createIndex(row, column, node->children[static_cast<std::size_t>(row)].get());
}

QModelIndex FolderTreeModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return {};
    return IndexOfNode(NodeOf(child)->parent);
}

int FolderTreeModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    return static_cast<int>(NodeOf(parent)->children.size());
}

int FolderTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant FolderTreeModel::data(const QModelIndex& item, int role) const
{
    if (!item.isValid())
        return {};
    const Node* node = NodeOf(item);
    switch (role) {
    case Qt::DisplayRole:
        return DecodeBytes(node->name);
    case Qt::DecorationRole:
        return node->path == "/" ? m_driveIcon : m_folderIcon;
    default:
        return {};
    }
}

bool FolderTreeModel::hasChildren(const QModelIndex& parent) const
{
    const Node* node = NodeOf(parent);
    // Until a folder is opened it may have subfolders.
    return !node->listed || !node->children.empty();
}

bool FolderTreeModel::canFetchMore(const QModelIndex& parent) const
{
    return !NodeOf(parent)->listed;
}

void FolderTreeModel::fetchMore(const QModelIndex& parent)
{
    Node* node = NodeOf(parent);
    if (!node->listed)
        List(*node, parent);
}

FolderTreeModel::Node* FolderTreeModel::NodeOf(const QModelIndex& item) const
{
    return item.isValid() ? static_cast<Node*>(item.internalPointer()) : m_invisibleRoot.get();
}

QModelIndex FolderTreeModel::IndexOfNode(const Node* node) const
{
    if (!node || node == m_invisibleRoot.get())
        return {};
    return createIndex(node->row, 0, const_cast<Node*>(node));
}

void FolderTreeModel::List(Node& node, const QModelIndex& item)
{
    node.listed = true;
    std::vector<Entry> folders = ListFolders(node.path);
    if (folders.empty()) {
        // The expander goes away: the folder turned out to have no subfolders.
        if (item.isValid())
            emit dataChanged(item, item);
        return;
    }
    beginInsertRows(item, 0, static_cast<int>(folders.size()) - 1);
    for (Entry& entry : folders) {
        auto child = std::make_unique<Node>();
        child->path = JoinPath(node.path, entry.name);
        child->name = std::move(entry.name);
        child->isLink = entry.isLink;
        child->parent = &node;
        child->row = static_cast<int>(node.children.size());
        node.children.push_back(std::move(child));
    }
    endInsertRows();
}

}  // namespace pelkin
