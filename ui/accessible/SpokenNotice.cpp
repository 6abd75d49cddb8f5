#include "ui/accessible/SpokenNotice.h"

#include <QAccessible>

#include "ui/accessible/SpokenNoticeAccessible.h"

namespace pelkin {

SpokenNotice::SpokenNotice(QObject* parent) : QObject(parent)
{
    QAccessible::installFactory(&SpokenNoticeAccessible::Create);
}

void SpokenNotice::Say(const QString& text)
{
    m_text = text;
    // A notification that comes to show is what a screen reader speaks without the focus on it.
    QAccessibleEvent shown(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

}  // namespace pelkin
