#pragma once

#include <string>

class QModelIndex;
class QWidget;

namespace pelkin {

class FolderBrowserDialog;
enum class BrowserMessage;

// Lets the user choose a folder in a modal browser over an owner window and hands
// back its file-system path. Strings are bytes; paths need not be valid UTF-8.
class CFolderPicker {
public:
    CFolderPicker();
    virtual ~CFolderPicker();

    // Runs the browser modally over the owner (may be null). True when the user
    // confirmed a folder with a file-system path: it is then in m_strPath and its
    // image index in m_iImage. False, with nothing shown, when m_strRoot names no
    // existing folder; false when the user cancels or confirms an item without a path.
    bool Browse(QWidget* owner);

    // Called on every change of selection with the item's path (empty when it has
    // none) and an empty status text. The result enables OK; the text is shown on
    // the status line when m_bStatusText is set. By default: true, text left empty.
    virtual bool OnSelChanged(const char* path, std::string& statusText);

    // The browser's notifications, with the picker as data. Always returns 0.
    static int BrowseCallback(FolderBrowserDialog& window, BrowserMessage message,
                              const QModelIndex& item, void* data);

    // Removes trailing white space, then one trailing '\' or '/'.
    static void TidyInitialSelection(std::string& path);

    std::string m_strCaption;     // window caption once started; empty keeps the browser's own
    std::string m_strPath;        // result: the chosen folder's path
    std::string m_strRoot;        // root of the tree; empty: the whole file system
    std::string m_strInitialSel;  // folder selected at the start; tidied in place by Browse
    std::string m_strTitle;       // instruction text above the tree; empty shows "Open"
    int m_iImage = -1;            // result: FolderBrowserDialog's image index of the chosen item
    bool m_bStatusText = false;   // off: the program shows no status line, as it sets no text

private:
    void OnInitialized(FolderBrowserDialog& window);
    void OnSelChangedNotify(FolderBrowserDialog& window, const QModelIndex& item);
};

}  // namespace pelkin
