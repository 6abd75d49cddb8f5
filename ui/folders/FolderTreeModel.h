#pragma once

#include <QAbstractItemModel>
#include <QIcon>

#include <memory>
#include <string>
#include <vector>

namespace pelkin {

// A tree of folders that lists each folder only when it is opened, so a big tree
// costs nothing up front. Names are kept as the bytes the file system holds, also
// when they are not valid UTF-8; hidden folders (names starting with '.') are left out.
class FolderTreeModel : public QAbstractItemModel {
    Q_OBJECT

public:
    // The tree's one top item is the folder at the absolute path `top` ("/": the whole file system).
    explicit FolderTreeModel(const std::string& top, QObject* parent = nullptr);
    ~FolderTreeModel() override;

    // The item of the folder at that absolute path, listing folders on the way;
    // invalid when the path leads to no folder below the top item.
    QModelIndex IndexOf(const std::string& path);
    // The item's path as bytes; empty for an invalid item.
    std::string PathOf(const QModelIndex& item) const;
    bool IsLink(const QModelIndex& item) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& item, int role = Qt::DisplayRole) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    struct Node;

    Node* NodeOf(const QModelIndex& item) const;
    QModelIndex IndexOfNode(const Node* node) const;
    void List(Node& node, const QModelIndex& item);

    std::unique_ptr<Node> m_invisibleRoot;
    QIcon m_folderIcon;
    QIcon m_driveIcon;
};

}  // namespace pelkin
