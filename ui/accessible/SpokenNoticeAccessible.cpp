/*
 * Presents a notice to assistive software and reads its text from the live object on each query,
 * so a repeated announcement needs no new interface.
 */
#include "ui/accessible/SpokenNoticeAccessible.h"

#include <QCoreApplication>

#include "ui/accessible/AccessibleFactory.h"
#include "ui/accessible/SpokenNotice.h"

namespace pelkin {

SpokenNoticeAccessible::SpokenNoticeAccessible(SpokenNotice& notice) : QAccessibleObject(&notice)
{
}

QAccessibleInterface* SpokenNoticeAccessible::Create(const QString& className, QObject* object)
{
    return MakeAccessibleFor<SpokenNotice, SpokenNoticeAccessible>(className, object);
}

SpokenNotice& SpokenNoticeAccessible::Notice() const
{
    // The cast is sound because the constructor accepts nothing but a SpokenNotice; the notice
    // must still be alive here, since object() is null after its destruction.
    return *static_cast<SpokenNotice*>(object());
}

QAccessibleInterface* SpokenNoticeAccessible::parent() const
{
    QObject* application = QCoreApplication::instance();
    return application != nullptr ? QAccessible::queryAccessibleInterface(application) : nullptr;
}

QString SpokenNoticeAccessible::text(QAccessible::Text t) const
{
    return t == QAccessible::Name ? Notice().Text() : QString();
}

QAccessible::State SpokenNoticeAccessible::state() const
{
    QAccessible::State state;
    state.readOnly = true;
    return state;
}

}  // namespace pelkin
