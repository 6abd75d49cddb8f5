#pragma once

#include <QDialog>
#include <QModelIndex>
#include <QString>

#include <string>

class QDialogButtonBox;
class QLabel;
class QTreeView;

namespace pelkin {

class FolderBrowserDialog;
class FolderTreeModel;

// What the browser tells its client through the callback.
enum class BrowserMessage {
    Initialized = 1,  // the window exists and is about to be shown; the item is invalid
    SelChanged = 2,   // another item became the selection; the item is the new selection
};

// The client's callback: the browser window, the message, the item it concerns and
// the client's own data. Its result is not used.
using BrowseCallbackProc = int (*)(FolderBrowserDialog& window, BrowserMessage message,
                                   const QModelIndex& item, void* data);

// Everything a browser needs to start.
struct FolderBrowserOptions {
    QWidget* owner = nullptr;   // the window the browser is modal over; may be null
    std::string root;           // absolute path of an existing folder; empty: the whole file system
    QString title;              // instruction text above the tree
    bool statusText = false;    // shows a status line below the tree
    BrowseCallbackProc callback = nullptr;
    void* data = nullptr;
};

// A modal folder chooser: the instruction text above a tree of folders, listed
// lazily as they are opened, an optional status line, OK and Cancel.
class FolderBrowserDialog : public QDialog {
    Q_OBJECT

public:
    // Image indexes that stand for an item's icon.
    static constexpr int kImageFolder = 0;       // a plain folder
    static constexpr int kImageFileSystem = 1;   // the file system's own root "/"
    static constexpr int kImageFolderLink = 2;   // a symbolic link to a folder

    // The caption a browser has until its client sets another.
    static constexpr const char* kDefaultCaption = "Browse for Folder";

    explicit FolderBrowserDialog(const FolderBrowserOptions& info);
    ~FolderBrowserDialog() override;

    // Selects the folder at that path and opens the tree down to it; false, with
    // the selection unchanged, when the path names no folder in the tree.
    bool SetSelection(const std::string& path);
    // Shows the text on the status line; nothing without a status line.
    void SetStatusText(const std::string& text);
    void EnableOk(bool enable);

    // The file-system path of the item as bytes; false when it has none.
    bool PathOf(const QModelIndex& item, std::string& path) const;
    // The item that OK confirms: the selection, or without one the caller's root
    // (the tree's top item), or the whole file system (invalid: no path).
    QModelIndex ChosenItem() const;
    int ImageOf(const QModelIndex& item) const;

    // Runs the browser modally. The callback first gets Initialized, then
    // SelChanged for the item selected at the start and for every later change.
    int exec() override;

    QTreeView* Tree() const { return m_tree; }
    FolderTreeModel* Model() const { return m_model; }
    QLabel* StatusLine() const { return m_status; }
    QLabel* Instruction() const { return m_instruction; }
    QDialogButtonBox* Buttons() const { return m_buttons; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildWidgets(const FolderBrowserOptions& info);
    void Notify(BrowserMessage message, const QModelIndex& item);
    void OnCurrentChanged(const QModelIndex& current);
    // Scrolls the tree, down and sideways, until the item's name is in view
    // (sideways no further than the name needs).
    void ShowWholeName(const QModelIndex& item);
    QModelIndex RootItem() const;

    BrowseCallbackProc m_callback;
    void* m_data;
    const bool m_bRootGiven;  // a root of the caller's own rather than the whole file system
    FolderTreeModel* m_model = nullptr;
    QTreeView* m_tree = nullptr;
    QLabel* m_instruction = nullptr;
    QLabel* m_status = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
    bool m_bSelChangedSent = false;
};

}  // namespace pelkin
