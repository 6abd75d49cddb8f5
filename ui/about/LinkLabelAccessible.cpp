/*
 * Presents a link label to screen readers through Qt's widget interface, adding the label's text
 * as its name and a press action that runs the label's own OnLButtonUp.
 */
#include "ui/about/LinkLabelAccessible.h"

#include "ui/about/CLinkLabel.h"
#include "ui/accessible/AccessibleFactory.h"

namespace pelkin {

LinkLabelAccessible::LinkLabelAccessible(CLinkLabel& label) : QAccessibleWidget(&label, QAccessible::Link)
{
}

QAccessibleInterface* LinkLabelAccessible::Create(const QString& className, QObject* object)
{
    return MakeAccessibleFor<CLinkLabel, LinkLabelAccessible>(className, object);
}

QString LinkLabelAccessible::text(QAccessible::Text t) const
{
    // An accessible name set on the widget wins over the label's text.
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
        return Label().text();
    return QAccessibleWidget::text(t);
}

QStringList LinkLabelAccessible::actionNames() const
{
    return QStringList{QAccessibleActionInterface::pressAction()} + QAccessibleWidget::actionNames();
}

void LinkLabelAccessible::doAction(const QString& actionName)
{
    if (actionName == QAccessibleActionInterface::pressAction())
        Label().OnLButtonUp();
    else
        QAccessibleWidget::doAction(actionName);
}

CLinkLabel& LinkLabelAccessible::Label() const
{
    // The cast holds because the constructor takes nothing but a CLinkLabel.
    return *static_cast<CLinkLabel*>(widget());
}

}  // namespace pelkin
