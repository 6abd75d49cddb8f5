/*
 * Adapts the result list to the generic accessible item view: the base class asks for rows,
 * indexes and the header, and these are answered from the list's model. One action is added to
 * those of the base, and whatever is not that action is passed on to it.
 */
#include "ui/results/ResultListAccessible.h"

#include <QHeaderView>

#include "ui/accessible/AccessibleFactory.h"
#include "ui/results/CResultList.h"

namespace pelkin {

ResultListAccessible::ResultListAccessible(CResultList& list)
    : ItemViewAccessible(list, QAccessible::Table, QAccessible::Cell)
{
}

QAccessibleInterface* ResultListAccessible::Create(const QString& className, QObject* object)
{
    return MakeAccessibleFor<CResultList, ResultListAccessible>(className, object);
}

QString ResultListAccessible::OpenAction()
{
    return QStringLiteral("Open");
}

CResultList& ResultListAccessible::List() const
{
    return static_cast<CResultList&>(View());
}

QHeaderView* ResultListAccessible::Header() const
{
    return List().horizontalHeader();
}

int ResultListAccessible::RowCount() const
{
    // Rows still waiting to be announced are missing from the model's count, so they are flushed
    // before it is read.
    List().FlushPendingRows();
    return List().model()->rowCount();
}

QModelIndex ResultListAccessible::IndexAt(int row, int column) const
{
    return List().model()->index(row, column);
}

int ResultListAccessible::RowOf(const QModelIndex& index) const
{
    // An index of another model could carry a plausible row number, so it is answered with -1 like
    // an invalid one.
    return index.isValid() && index.model() == List().model() ? index.row() : -1;
}

QStringList ResultListAccessible::CellActionNames(const QModelIndex& index) const
{
    // The same OpenAction() string is compared in DoCellAction and CellKeyBindings, so the name
    // offered here must come from it too.
    return QStringList{OpenAction()} + ItemViewAccessible::CellActionNames(index);
}

void ResultListAccessible::DoCellAction(const QModelIndex& index, const QString& action)
{
    if (action == OpenAction())
        List().OpenRow(index.row());
    else
        ItemViewAccessible::DoCellAction(index, action);
}

QStringList ResultListAccessible::CellKeyBindings(const QModelIndex& index, const QString& action) const
{
    if (action == OpenAction())
        return {QStringLiteral("Ctrl+Return")};
    return ItemViewAccessible::CellKeyBindings(index, action);
}

}  // namespace pelkin
