/*
 * Shows a modal folder tree with an instruction, an optional status line and OK and Cancel, and
 * reports to a callback given in the options. The constructor builds everything without notifying;
 * exec sends Initialized, makes sure that a SelChanged has been sent, and only then enters the
 * modal loop. From there each change of the tree's current item passes through OnCurrentChanged to
 * the callback, which may answer with SetStatusText and EnableOk. An invalid index stands for the
 * whole file system with nothing selected.
 */
#include "ui/folders/FolderBrowserDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "ui/dialog/AltSpaceGuard.h"
#include "ui/folders/FolderTreeModel.h"
#include "ui/folders/FolderTreeView.h"
#include "ui/paths/PathText.h"

namespace pelkin {

namespace {

constexpr int kTreeWidth = 320;
constexpr int kTreeHeight = 360;

}  // namespace

FolderBrowserDialog::FolderBrowserDialog(const FolderBrowserOptions& info)
    : QDialog(info.owner), m_callback(info.callback), m_data(info.data), m_bRootGiven(!info.root.empty())
{
    setWindowTitle(QString::fromLatin1(kDefaultCaption));
    // Must exist before BuildWidgets, which hands it to the tree and asks it for the root item.
    m_model = new FolderTreeModel(info.root.empty() ? std::string("/") : info.root, this);
    BuildWidgets(info);
}

FolderBrowserDialog::~FolderBrowserDialog() = default;

void FolderBrowserDialog::BuildWidgets(const FolderBrowserOptions& info)
{
    auto* layout = new QVBoxLayout(this);
    m_instruction = new QLabel(info.title, this);
    m_instruction->setObjectName(QStringLiteral("instruction"));
    // The caller's text is shown literally, even where it looks like markup.
    m_instruction->setTextFormat(Qt::PlainText);
    m_instruction->setWordWrap(true);
    layout->addWidget(m_instruction);

    m_tree = new FolderTreeView(this);
    m_tree->setObjectName(QStringLiteral("folders"));
    m_tree->setModel(m_model);
    // The tree's one top item is the root: the caller's own, which can be chosen and
    // is selected at the start, or "/" under the whole file system, which has no path.
    if (m_bRootGiven) {
        m_tree->expand(m_model->index(0, 0));
        m_tree->setCurrentIndex(m_model->index(0, 0));
    }
    m_tree->setHeaderHidden(true);
    // Names are shown whole, however long or deep: the tree scrolls sideways.
    m_tree->header()->setStretchLastSection(false);
    m_tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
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
    // Connected only after setModel, which gives the tree its selection model, and after the root
    // was made current above: that first selection sends no SelChanged ahead of Initialized.
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { OnCurrentChanged(current); });
    AltSpaceGuard::Protect(*this);
}

int FolderBrowserDialog::exec()
{
    // Sent before the window shows, so the callback can still set the selection and caption
    // unseen.
    Notify(BrowserMessage::Initialized, {});
    // A selection made by the callback has already been reported. Otherwise the starting item is
    // reported here, so that OK and the status line fit it from the start.
    if (!m_bSelChangedSent)
        Notify(BrowserMessage::SelChanged, ChosenItem());
    return QDialog::exec();
}

bool FolderBrowserDialog::SetSelection(const std::string& path)
{
    const QModelIndex item = m_model->IndexOf(path);
    if (!item.isValid())
        return false;
    // The item's ancestors are opened up to the top, since a tree cannot scroll to an item inside
    // a closed branch.
    for (QModelIndex parent = item.parent(); parent.isValid(); parent = parent.parent())
        m_tree->expand(parent);
    m_tree->setCurrentIndex(item);
    // Needed although OnCurrentChanged does the same: an item that was current already raises no
    // change signal.
    ShowWholeName(item);
    return true;
}

void FolderBrowserDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The selection made before the window had its size is brought into view again.
    if (m_tree->currentIndex().isValid())
        ShowWholeName(m_tree->currentIndex());
}

void FolderBrowserDialog::ShowWholeName(const QModelIndex& item)
{
    // The column fits its names now rather than on the view's next turn, so that
    // the sideways scroll to its name works on the final range.
    m_tree->header()->resizeSections(QHeaderView::ResizeToContents);
    m_tree->scrollTo(item);
}

void FolderBrowserDialog::SetStatusText(const std::string& text)
{
    if (m_status)
        m_status->setText(DecodeBytes(text));
}

void FolderBrowserDialog::EnableOk(bool enable)
{
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(enable);
}

// An invalid index or one of another model leaves path untouched, while an item without a path
// empties it; use path only after true.
bool FolderBrowserDialog::PathOf(const QModelIndex& item, std::string& path) const
{
    if (!item.isValid() || item.model() != m_model)
        return false;
    path = m_model->PathOf(item);
    return !path.empty();
}

// With nothing current this falls back to the caller's root. Without such a root the index is
// invalid, and PathOf then returns false.
QModelIndex FolderBrowserDialog::ChosenItem() const
{
    const QModelIndex current = m_tree->currentIndex();
    return current.isValid() ? current : RootItem();
}

int FolderBrowserDialog::ImageOf(const QModelIndex& item) const
{
    // Validity is tested first, so the model is asked only about real items.
    if (!item.isValid() || m_model->PathOf(item) == "/")
        return kImageFileSystem;
    return m_model->IsLink(item) ? kImageFolderLink : kImageFolder;
}

void FolderBrowserDialog::Notify(BrowserMessage message, const QModelIndex& item)
{
    // Marked before the callback runs, and even when there is none, because exec reads it to
    // decide whether a first report is still due.
    if (message == BrowserMessage::SelChanged)
        m_bSelChangedSent = true;
    if (m_callback)
        m_callback(*this, message, item, m_data);
}

void FolderBrowserDialog::OnCurrentChanged(const QModelIndex& current)
{
    if (current.isValid())
        ShowWholeName(current);
    // Same fallback as ChosenItem, so the callback judges the very item that OK would confirm.
    Notify(BrowserMessage::SelChanged, current.isValid() ? current : RootItem());
}

QModelIndex FolderBrowserDialog::RootItem() const
{
    return m_bRootGiven ? m_model->index(0, 0) : QModelIndex();
}

}  // namespace pelkin
