#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QUrl>

namespace pelkin::test {

// Takes the desktop opener's place and records what it is asked to open:
// hand it to QDesktopServices::setUrlHandler(scheme, &recorder, "open").
class OpenerRecorder : public QObject {
    Q_OBJECT

public:
    // Every URL asked for, in order.
    QList<QUrl> urls;

public slots:
    void open(const QUrl& url);
};

// The bytes of the file a URL names, percent-decoded.
QByteArray UrlPathBytes(const QUrl& url);

}  // namespace pelkin::test
