#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QItemSelection>
#include <QModelIndex>

class QAbstractItemView;
class QHeaderView;

namespace pelkin {

// What a screen reader finds of an item view: the column headings while the
// view's header shows, then the cells row by row; nothing of a hidden header.
// Children are numbered in that order; the view tells focus and selection with
// these numbers (ChildIndexOf). Cells are made when asked for and kept while they
// still stand at their number (rows may move or go away unannounced while no
// screen reader listens). A derived class says what a row is (a row
// of a table, a shown item of a tree) and what a cell can do.
class ItemViewAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    ItemViewAccessible(QAbstractItemView& view, QAccessible::Role role, QAccessible::Role cellRole);
    ~ItemViewAccessible() override;

    QAbstractItemView& View() const;
    // The header whose sections name the columns; null for none.
    virtual QHeaderView* Header() const = 0;
    // The header shows, so its headings come first among the children.
    bool HeadingsShow() const;

    // The rows as a screen reader counts them, and the model index of a cell.
    virtual int RowCount() const = 0;
    virtual QModelIndex IndexAt(int row, int column) const = 0;
    // The row of a model index in that count; -1 when it shows in none.
    virtual int RowOf(const QModelIndex& index) const = 0;
    // The rows are the model's own, so that rows added below the last keep the others' numbers.
    virtual bool RowsAreModelRows() const { return false; }

    // The child number of the cell at that model index; -1 for none.
    int ChildIndexOf(const QModelIndex& index) const;
    QAccessible::Role CellRole() const { return m_cellRole; }

    // What a cell can do besides being selected, and doing it.
    virtual QStringList CellActionNames(const QModelIndex& index) const;
    virtual void DoCellAction(const QModelIndex& index, const QString& action);
    virtual QStringList CellKeyBindings(const QModelIndex& index, const QString& action) const;
    // Adds what the kind of view knows of a cell's state (a tree item's branch).
    virtual void AddCellState(const QModelIndex& index, QAccessible::State& state) const;

    // Drops every cell made so far: the rows they stood for moved or went away.
    void ForgetChildren();

    // What a view of ours tells a screen reader in place of the item views' own
    // events, whose child numbers count hidden headers: the current cell and a
    // change of the selection.
    static void TellCurrent(QAbstractItemView& view, const QModelIndex& current);
    // Once the view's own focus has been told (after its focus-in), the current cell again,
    // so that a screen reader moving into the view hears where in it the focus is.
    static void TellCurrentAfterFocusIn(QAbstractItemView& view);
    static void TellSelection(QAbstractItemView& view, const QItemSelection& selected,
                              const QItemSelection& deselected);

    // QAccessibleInterface
    void* interface_cast(QAccessible::InterfaceType type) override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

    // QAccessibleTableInterface
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override;
    int columnCount() const override;
    int rowCount() const override { return RowCount(); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override;
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int) override { return false; }
    bool unselectRow(int row) override;
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent* event) override;

private:
    int HeadingCount() const;
    QAccessibleInterface* MakeChild(int index) const;
    // The child made earlier for that number still stands there.
    bool StillAt(QAccessibleInterface& made, int index) const;

    const QAccessible::Role m_cellRole;
    mutable QHash<int, QAccessible::Id> m_children;  // made so far, by child number
};

}  // namespace pelkin
