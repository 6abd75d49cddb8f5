#pragma once

#include "ui/accessible/ItemViewAccessible.h"

namespace pelkin {

class CResultList;

// What a screen reader finds of the result list: a table of its rows under its
// column headings, whose cells offer "Open", which opens their row as a
// double-click on it does, besides selecting.
class ResultListAccessible : public ItemViewAccessible {
public:
    explicit ResultListAccessible(CResultList& list);

    // The factory Qt asks for every object: an interface for result lists, null for the rest.
    static QAccessibleInterface* Create(const QString& className, QObject* object);

    // The name of the action that opens a row.
    static QString OpenAction();

    QHeaderView* Header() const override;
    int RowCount() const override;
    QModelIndex IndexAt(int row, int column) const override;
    int RowOf(const QModelIndex& index) const override;
    bool RowsAreModelRows() const override { return true; }

    QStringList CellActionNames(const QModelIndex& index) const override;
    void DoCellAction(const QModelIndex& index, const QString& action) override;
    QStringList CellKeyBindings(const QModelIndex& index, const QString& action) const override;

private:
    CResultList& List() const;
};

}  // namespace pelkin
