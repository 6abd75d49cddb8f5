// Speed: rows are announced to the view in batches, so a million appends do not lay the view out a million times.
#pragma once

#include <QAbstractTableModel>
#include <QTimer>
#include <string>
#include <string_view>
#include <vector>

#include "ui/results/RowStore.h"

namespace pelkin {

// The rows and headings of the result list. Rows keep the exact bytes they were
// given. Rows appended at the end are announced to the views in batches: on the
// next turn of the event loop, or at once when AnnouncePending() is called, so
// that a search can append a million rows one at a time without the views
// laying themselves out after each. StoredRowCount() and the byte accessors
// always see every row; rowCount() sees the announced ones.
class ResultModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit ResultModel(QObject* parent = nullptr);

    // Replaces the headings: one column per heading. Rows are kept.
    void SetHeadings(std::vector<std::string> headings);
    int ColumnCount() const { return static_cast<int>(m_headings.size()); }
    // The heading's bytes; empty for a column that does not exist.
    std::string_view Heading(int column) const;

    // Stores a copy of the row text at `rowIndex` (-1 or beyond the last row:
    // after the last row) and returns the row's index; -1, and nothing stored,
    // for an empty text, a negative index other than -1, or a text too long to keep.
    // `firstFieldLength` as RowStore::Append takes it.
    int AddRow(std::string_view rowText, int rowIndex = -1,
               std::size_t firstFieldLength = RowStore::FIRST_FIELD_FOUND);

    // Stores rows laid out by RowStore::LayOut after the last row, as AddRow one
    // at a time would (RowStore::AddLaidOut).
    void AddLaidOut(std::string_view laidOut, std::size_t rows);
    // RowStore::KeepChunk.
    std::string_view KeepChunk(std::string& chunk) { return m_store.KeepChunk(chunk); }

    // Removes every row.
    void Clear();

    // Tells the views about every row stored but not yet announced.
    void AnnouncePending();
    bool HasPending() const { return m_nAnnounced != m_store.Size(); }

    int StoredRowCount() const { return static_cast<int>(m_store.Size()); }
    // The bytes of a cell; empty for a row or a column that does not exist. Fields
    // beyond the last column are not shown and read back empty.
    std::string_view CellBytes(int row, int column) const;
    const RowStore& Store() const { return m_store; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    // Rows were appended to the `countBefore` stored: the views hear of them on the
    // next turn of the event loop.
    void AnnounceLater(std::size_t countBefore);

    RowStore m_store;
    std::vector<std::string> m_headings;
    std::size_t m_nAnnounced = 0;
    bool m_bAnnouncing = false;
    QTimer m_announceTimer;
};

}  // namespace pelkin
