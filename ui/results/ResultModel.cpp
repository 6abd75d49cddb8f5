// Speed: appending only stores the row; the view hears of the new rows once per turn of the event loop.
#include "ui/results/ResultModel.h"

#include <algorithm>

#include "ui/results/CellText.h"

namespace pelkin {

ResultModel::ResultModel(QObject* parent)
    : QAbstractTableModel(parent)
{
    m_announceTimer.setSingleShot(true);
    // An interval of 0 fires once control is back in the event loop, so one timeout covers all the
    // rows appended in that turn.
    m_announceTimer.setInterval(0);
    connect(&m_announceTimer, &QTimer::timeout, this, &ResultModel::AnnouncePending);
}

void ResultModel::SetHeadings(std::vector<std::string> headings)
{
    beginResetModel();
    m_headings = std::move(headings);
    // A reset makes the views read everything again, so rows still pending count as announced; a
    // timer already running then finds nothing to do.
    m_nAnnounced = m_store.Size();
    endResetModel();
}

// The result points into m_headings and lasts only until SetHeadings replaces them.
std::string_view ResultModel::Heading(int column) const
{
    if (column < 0 || column >= ColumnCount())
        return {};
    return m_headings[static_cast<std::size_t>(column)];
}

int ResultModel::AddRow(std::string_view rowText, int rowIndex, std::size_t firstFieldLength)
{
    if (rowText.empty() || rowIndex < -1)
        return -1;
    const std::size_t count = m_store.Size();
    // With 5 rows stored, -1, 5 and 9 all append and return 5; 4 inserts before the last row.
    if (rowIndex == -1 || static_cast<std::size_t>(rowIndex) >= count) {
        if (!m_store.Append(rowText, firstFieldLength))
            return -1;
        AnnounceLater(count);
        return static_cast<int>(count);
    }
    // The views must know every stored row before one is inserted among them: with 10 stored and 6
    // announced, an insertion at 8 would lie beyond their last row.
    AnnouncePending();
    beginInsertRows(QModelIndex(), rowIndex, rowIndex);
    const bool stored = m_store.Insert(static_cast<std::size_t>(rowIndex), rowText, firstFieldLength);
    m_nAnnounced = m_store.Size();
    endInsertRows();
    return stored ? rowIndex : -1;
}

void ResultModel::AddLaidOut(std::string_view laidOut, std::size_t rows)
{
    const std::size_t count = m_store.Size();
    m_store.AddLaidOut(laidOut, rows);
    if (m_store.Size() != count)
        AnnounceLater(count);
}

// With 100 rows announced, the append that finds 100 stored starts the timer; the next finds 101
// and leaves it running.
void ResultModel::AnnounceLater(std::size_t countBefore)
{
    // The first row after those announced starts the wait; the rest join it.
    if (countBefore == m_nAnnounced && !m_bAnnouncing)
        m_announceTimer.start();
}

void ResultModel::Clear()
{
    beginResetModel();
    m_store.Clear();
    m_nAnnounced = 0;
    endResetModel();
}

void ResultModel::AnnouncePending()
{
    // A view may call back in here while it handles the insertion, and a second beginInsertRows
    // must not start inside the first.
    if (m_bAnnouncing || !HasPending())
        return;
    m_bAnnouncing = true;
    // Both ends are inclusive: 100 announced and 250 stored give rows 100 to 249.
    const int first = static_cast<int>(m_nAnnounced);
    const int last = static_cast<int>(m_store.Size()) - 1;
    beginInsertRows(QModelIndex(), first, last);
    // Changed between the begin and end calls, because rowCount() must give the old count before
    // the insertion and the new one after it.
    m_nAnnounced = m_store.Size();
    endInsertRows();
    m_bAnnouncing = false;
}

std::string_view ResultModel::CellBytes(int row, int column) const
{
    // Column 0 can be read even while there are no headings.
    if (row < 0 || row >= StoredRowCount() || column < 0 || column >= std::max(ColumnCount(), 1))
        return {};
    return m_store.Field(static_cast<std::size_t>(row), static_cast<std::size_t>(column));
}

int ResultModel::rowCount(const QModelIndex& parent) const
{
    // A table's cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : static_cast<int>(m_nAnnounced);
}

int ResultModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount();
}

QVariant ResultModel::data(const QModelIndex& index, int role) const
{
    // Checked against the announced rows, so a view gets no text for a row it has not heard of.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role != Qt::DisplayRole)
        return {};
    return CellText::Display(CellBytes(index.row(), index.column()));
}

QVariant ResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return CellText::Display(Heading(section));
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    default:
        return {};
    }
}

Qt::ItemFlags ResultModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

}  // namespace pelkin
