/*
 * A modal folder chooser: it shows a tree of directories and reports to the caller's callback as
 * the current folder changes. exec() sends Initialized and, unless one has gone out already,
 * SelChanged, and only then runs the dialog. Later changes travel from the tree's selection model
 * through OnCurrentChanged() to Notify(). The callback gets model indexes, which PathOf() turns
 * back into the path's bytes on disk.
 */
#include "ui/FolderBrowserDialog.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <dirent.h>
#include <sys/stat.h>

#include <memory>

namespace pelkin {

namespace {

constexpr int kTreeWidth = 320;
constexpr int kTreeHeight = 360;

bool Exists(const std::string& path)
{
    // lstat does not follow links, so a link whose target is gone still counts as existing.
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// The raw name in the folder whose decoded form is the shown name, or empty.
std::string FindRawName(const std::string& folder, const QString& shown)
{
    // RawPath() passes an empty folder for the root. The unique_ptr closes the directory on each
    // way out of the loop.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.empty() ? "/" : folder.c_str()), ::closedir);
    if (!dir)
        return {};
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        // The comparison is made on decoded text, because the bytes of an invalid name cannot be
        // got back from what is shown. If two names decode alike, the first one read is returned.
        if (QFile::decodeName(QByteArray::fromStdString(name)) == shown)
            return name;
    }
    return {};
}

// The bytes of a shown absolute path: names that are not valid UTF-8 are shown
// with replacement characters, so such names are looked up in their folders.
std::string RawPath(const QString& shownPath)
{
    // Names that survive the round trip need just this one check; the walk below is for the
    // others.
    std::string direct = QFile::encodeName(shownPath).toStdString();
    if (Exists(direct))
        return direct;
    std::string raw;
    // The path is rebuilt from the top, since a folder can be searched only once its own raw path
    // is known. For "/a/X/c" where X is shown with a replacement character, "/a" exists as
    // encoded, "/a/X" does not, so "/a" is searched for X, and "c" is then tried below the name
    // found.
    for (const QString& part : shownPath.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        std::string candidate = raw + "/" + QFile::encodeName(part).toStdString();
        // If the search finds nothing either, the encoded name stays, so the result may name a
        // path that does not exist.
        if (!Exists(candidate)) {
            const std::string name = FindRawName(raw, part);
            if (!name.empty())
                candidate = raw + "/" + name;
        }
        raw = std::move(candidate);
    }
    return raw.empty() ? std::string("/") : raw;
}

}  // namespace

FolderBrowserDialog::FolderBrowserDialog(const BrowseInfo& info)
    : QDialog(info.owner), m_callback(info.callback), m_data(info.data)
{
    setWindowTitle(QString::fromLatin1(kDefaultCaption));
    m_model = new QFileSystemModel(this);
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_model->setReadOnly(true);
    // Only the folder that is opened gets listed, so big trees cost nothing up front.
    m_model->setRootPath(info.root.isEmpty() ? QStringLiteral("/") : info.root);
    // Comes last because the tree is attached to m_model and takes its root index from it.
    BuildWidgets(info);
}

FolderBrowserDialog::~FolderBrowserDialog() = default;

void FolderBrowserDialog::BuildWidgets(const BrowseInfo& info)
{
    auto* layout = new QVBoxLayout(this);
    m_instruction = new QLabel(info.title, this);
    m_instruction->setObjectName(QStringLiteral("instruction"));
    m_instruction->setWordWrap(true);
    layout->addWidget(m_instruction);

    m_tree = new QTreeView(this);
    m_tree->setObjectName(QStringLiteral("folders"));
    m_tree->setModel(m_model);
    // Without a given root the tree starts at the model's top level, and RootItem() is an invalid
    // index.
    if (!info.root.isEmpty())
        m_tree->setRootIndex(m_model->index(info.root));
    // Column 0 holds the name; size, type and date are hidden.
    for (int column = 1; column < m_model->columnCount(); ++column)
        m_tree->hideColumn(column);
    m_tree->setHeaderHidden(true);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setMinimumSize(kTreeWidth, kTreeHeight);
    layout->addWidget(m_tree, 1);

    if (info.statusText) {
        m_status = new QLabel(this);
        m_status->setObjectName(QStringLiteral("status"));
        m_status->setTextFormat(Qt::PlainText);
        layout->addWidget(m_status);
    }

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(m_buttons);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // setModel() gives the tree its selection model, so this connection has to follow it.
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { OnCurrentChanged(current); });
}

// The callback runs before the dialog is shown, with all widgets built, so it can already call
// SetSelection(). If that changes the current item, SelChanged is sent from there and is not
// repeated here.
int FolderBrowserDialog::exec()
{
    Notify(BrowserMessage::Initialized, {});
    if (!m_bSelChangedSent)
        Notify(BrowserMessage::SelChanged, ChosenItem());
    return QDialog::exec();
}

// Returns false and leaves the tree alone when the path is not in the model or is not a folder.
// Otherwise a change of the current item calls the callback before this returns.
bool FolderBrowserDialog::SetSelection(const std::string& path)
{
    const QModelIndex item = m_model->index(QFile::decodeName(QByteArray::fromStdString(path)));
    if (!item.isValid() || !m_model->isDir(item))
        return false;
    for (QModelIndex parent = item.parent(); parent.isValid(); parent = parent.parent())
        m_tree->expand(parent);
    m_tree->setCurrentIndex(item);
    m_tree->scrollTo(item);
    return true;
}

void FolderBrowserDialog::SetStatusText(const std::string& text)
{
    if (m_status)
        m_status->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void FolderBrowserDialog::EnableOk(bool enable)
{
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(enable);
}

// On false, `path` keeps its old value; an invalid index or one of another model is refused.
bool FolderBrowserDialog::PathOf(const QModelIndex& item, std::string& path) const
{
    if (!item.isValid() || item.model() != m_model)
        return false;
    const QString shown = m_model->filePath(item);
    if (shown.isEmpty() || !shown.startsWith(QLatin1Char('/')))
        return false;
    path = RawPath(shown);
    return true;
}

// With nothing current the root stands in, which is itself invalid when no root was given;
// PathOf() then returns false.
QModelIndex FolderBrowserDialog::ChosenItem() const
{
    const QModelIndex current = m_tree->currentIndex();
    return current.isValid() ? current : RootItem();
}

int FolderBrowserDialog::ImageOf(const QModelIndex& item) const
{
    if (!item.isValid())
        return kImageFileSystem;
    const QFileInfo info = m_model->fileInfo(item);
    // Tested first, so a link gets the link image whatever it points to.
    if (info.isSymLink())
        return kImageFolderLink;
    return info.isRoot() ? kImageFileSystem : kImageFolder;
}

void FolderBrowserDialog::Notify(BrowserMessage message, const QModelIndex& item)
{
    // Set before the callback runs, and even when there is none, so that exec() sees each
    // SelChanged.
    if (message == BrowserMessage::SelChanged)
        m_bSelChangedSent = true;
    if (m_callback)
        m_callback(*this, message, item, m_data);
}

void FolderBrowserDialog::OnCurrentChanged(const QModelIndex& current)
{
    Notify(BrowserMessage::SelChanged, current.isValid() ? current : RootItem());
}

QModelIndex FolderBrowserDialog::RootItem() const
{
    return m_tree->rootIndex();
}

}  // namespace pelkin
