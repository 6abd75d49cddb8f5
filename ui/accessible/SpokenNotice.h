#pragma once

#include <QObject>
#include <QString>

namespace pelkin {

// A message for screen readers alone: each Say shows it to them as a notification
// (which they speak at once, wherever the focus is), also when the text is the same
// as the last one. Nothing of it is drawn.
class SpokenNotice : public QObject {
    Q_OBJECT

public:
    // The parent is the widget the notice belongs to, which it lives and dies with.
    explicit SpokenNotice(QObject* parent);

    void Say(const QString& text);
    const QString& Text() const { return m_text; }

private:
    QString m_text;
};

}  // namespace pelkin
