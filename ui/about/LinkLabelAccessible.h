#pragma once

#include <QAccessibleWidget>

namespace pelkin {

class CLinkLabel;

// What a screen reader sees of a link label: a link named by its text, whose
// press action opens it as a click does.
class LinkLabelAccessible : public QAccessibleWidget {
public:
    explicit LinkLabelAccessible(CLinkLabel& label);

    // The factory Qt asks for every object: an interface for link labels, null for the rest.
    static QAccessibleInterface* Create(const QString& className, QObject* object);

    QString text(QAccessible::Text t) const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

private:
    CLinkLabel& Label() const;
};

}  // namespace pelkin
