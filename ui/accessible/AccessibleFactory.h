#pragma once

#include <QAccessible>
#include <QLatin1String>

namespace pelkin {

// The factory Qt asks, for every object and each of its classes in turn, for an
// accessible interface: an `Interface` for objects whose class is exactly `Object`,
// null for the rest (a class derived from it asks again under its own name).
template <typename Object, typename Interface>
QAccessibleInterface* MakeAccessibleFor(const QString& className, QObject* object)
{
    auto* matching = qobject_cast<Object*>(object);
    if (!matching || className != QLatin1String(Object::staticMetaObject.className()))
        return nullptr;
    return new Interface(*matching);
}

}  // namespace pelkin
