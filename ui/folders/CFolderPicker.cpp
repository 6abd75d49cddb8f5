/*
 * Runs one folder choice: Browse turns the picker's string members into browser options, runs the
 * dialog and copies the result back into members. While the dialog runs it reports through the
 * static BrowseCallback, whose data pointer leads back to the picker; the picker then applies its
 * initial selection and caption, or lets the virtual OnSelChanged decide whether OK is enabled.
 * Paths stay byte strings throughout, and texts are decoded for display only.
 */
#include "ui/folders/CFolderPicker.h"

#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "ui/folders/FolderBrowserDialog.h"
#include "ui/paths/PathText.h"

namespace pelkin {

namespace {

bool IsWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsFolder(const std::string& path)
{
    struct stat st {};
    // stat follows symbolic links, so a link to a folder counts as a folder; a path that cannot be
    // examined counts as none.
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The folder's absolute path as bytes, without "." and ".." parts or repeated separators.
std::string AbsoluteFolder(const std::string& path)
{
    const std::string absolute = AbsolutePath(path);
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    // Runs up to and including size(), where the last part ends; start then becomes size() + 1 and
    // the loop stops. "/a//b/../c" leaves the parts a and c, hence "/a/c".
    while (start <= absolute.size()) {
        const auto end = std::min(absolute.find('/', start), absolute.size());
        const std::string part = absolute.substr(start, end - start);
        // Resolved on the text alone, without asking the file system: "/a/link/../b" becomes
        // "/a/b" wherever the link points. At the top there is nothing left to drop.
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string clean;
    for (const std::string& part : parts)
        clean += "/" + part;
    return clean.empty() ? std::string("/") : clean;
}

}  // namespace

CFolderPicker::CFolderPicker() : m_strTitle("Select directory")
{
}

CFolderPicker::~CFolderPicker() = default;

void CFolderPicker::TidyInitialSelection(std::string& path)
{
    // UTF-8 continuation bytes are never white space, so a byte-wise trim is safe.
    while (!path.empty() && IsWhiteSpace(path.back()))
        path.pop_back();
    // A lone "/" becomes empty here, and OnInitialized then makes no selection.
    if (!path.empty() && (path.back() == '\\' || path.back() == '/'))
        path.pop_back();
}

bool CFolderPicker::Browse(QWidget* owner)
{
    TidyInitialSelection(m_strInitialSel);

    FolderBrowserOptions info;
    if (!m_strRoot.empty()) {
        if (!IsFolder(m_strRoot))
            return false;
        info.root = AbsoluteFolder(m_strRoot);
    }
    info.owner = owner;
    info.title = m_strTitle.empty() ? QStringLiteral("Open") : DecodeBytes(m_strTitle);
    info.statusText = m_bStatusText;
    info.callback = &CFolderPicker::BrowseCallback;
    info.data = this;

    FolderBrowserDialog browser(info);
    if (browser.exec() != QDialog::Accepted)
        return false;

    // The index belongs to the browser's model, so image and path are both read while the browser
    // still exists.
    const QModelIndex chosen = browser.ChosenItem();
    m_iImage = browser.ImageOf(chosen);
    std::string path;
    if (!browser.PathOf(chosen, path))
        return false;
    m_strPath = std::move(path);
    return true;
}

bool CFolderPicker::OnSelChanged(const char*, std::string&)
{
    return true;
}

int CFolderPicker::BrowseCallback(FolderBrowserDialog& window, BrowserMessage message,
                                  const QModelIndex& item, void* data)
{
    auto* picker = static_cast<CFolderPicker*>(data);
    switch (message) {
    case BrowserMessage::Initialized:
        picker->OnInitialized(window);
        break;
    case BrowserMessage::SelChanged:
        picker->OnSelChangedNotify(window, item);
        break;
    }
    return 0;
}

// SetSelection can change the current item, in which case BrowseCallback is entered again with
// SelChanged before this method returns.
void CFolderPicker::OnInitialized(FolderBrowserDialog& window)
{
    // Selection first, caption second.
    if (!m_strInitialSel.empty())
        window.SetSelection(m_strInitialSel);
    if (!m_strCaption.empty())
        window.setWindowTitle(DecodeBytes(m_strCaption));
}

void CFolderPicker::OnSelChangedNotify(FolderBrowserDialog& window, const QModelIndex& item)
{
    std::string path;
    if (!window.PathOf(item, path))
        path.clear();
    std::string status;
    // The path pointer is good only during the call; an override that keeps the path must copy it.
    const bool enable = OnSelChanged(path.c_str(), status);
    // Status text first, OK button second.
    if (m_bStatusText)
        window.SetStatusText(status);
    window.EnableOk(enable);
}

}  // namespace pelkin
