/*
 * Collects the URLs it is asked to open and turns a URL's path into raw bytes.
 */
#include "tests/support_ui/OpenerRecorder.h"

namespace pelkin::test {

void OpenerRecorder::open(const QUrl& url)
{
    urls << url;
}

QByteArray UrlPathBytes(const QUrl& url)
{
    // The fully encoded path is plain ASCII, so toLatin1 loses nothing and names that are not
    // valid UTF-8 keep their bytes.
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
}

}  // namespace pelkin::test
