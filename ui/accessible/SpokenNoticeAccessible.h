#pragma once

#include <QAccessibleObject>

namespace pelkin {

class SpokenNotice;

// A spoken notice as a screen reader finds it: a notification named by its text,
// directly below the application. A notification inside a dialog has Orca say the
// dialog and every object between them (a table with its size) before it, as if the
// focus had moved there; below the application it says the notification alone.
class SpokenNoticeAccessible : public QAccessibleObject {
public:
    explicit SpokenNoticeAccessible(SpokenNotice& notice);

    // The factory Qt asks for every object: an interface for notices, null for the rest.
    static QAccessibleInterface* Create(const QString& className, QObject* object);

    // The application's interface, whichever widget the notice belongs to.
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override;

private:
    SpokenNotice& Notice() const;
};

}  // namespace pelkin
