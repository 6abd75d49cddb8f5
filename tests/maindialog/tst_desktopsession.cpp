// Which window system the program starts on: the displays the environment names
// are tried, and one that does not answer (a stale socket) counts as none.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

#include "app/DesktopSession.h"

using namespace pelkin;

namespace {

// A local socket at that path: listening (a display that answers), or bound and
// closed again (the file a display that went away leaves behind).
bool MakeSocket(const QByteArray& path, bool listening)
{
    sockaddr_un address{};
    if (path.size() >= int(sizeof address.sun_path))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (listening && bound && ::listen(fd, 4) == 0)
        return true;  // kept open for the test program's life
    if (fd >= 0)
        ::close(fd);
    return bound && !listening;
}

void SetOrUnset(const char* name, const QByteArray& value)
{
    if (value.isEmpty())
        qunsetenv(name);
    else
        qputenv(name, value);
}

}  // namespace

Q_DECLARE_METATYPE(DesktopSession)

class DesktopSessionTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void sessionFromTheEnvironment_data();
    void sessionFromTheEnvironment();

private:
    QTemporaryDir m_runtime;  // stands for XDG_RUNTIME_DIR
};

void DesktopSessionTest::initTestCase()
{
    QVERIFY(m_runtime.isValid());
    const QByteArray dir = QFile::encodeName(m_runtime.path());
    QVERIFY(MakeSocket(dir + "/wayland-live", true));
    QVERIFY(MakeSocket(dir + "/wayland-stale", false));
    QVERIFY(MakeSocket(dir + "/x-live", true));
    QVERIFY(MakeSocket(dir + "/x-stale", false));
}

void DesktopSessionTest::sessionFromTheEnvironment_data()
{
    QTest::addColumn<QByteArray>("platform");
    QTest::addColumn<QByteArray>("wayland");
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<bool>("runtimeDir");
    QTest::addColumn<DesktopSession>("expected");
    const QByteArray dir = QFile::encodeName(m_runtime.path());
    const QByteArray liveX = dir + "/x-live:0";
    const QByteArray staleX = dir + "/x-stale:0";
    using S = DesktopSession;
    QTest::newRow("nothing") << QByteArray() << QByteArray() << QByteArray() << true << S::None;
    QTest::newRow("a platform named") << QByteArray("offscreen") << QByteArray() << QByteArray() << true << S::Default;
    QTest::newRow("a Wayland display") << QByteArray() << QByteArray("wayland-live") << QByteArray() << true << S::Default;
    QTest::newRow("a Wayland socket path") << QByteArray() << dir + "/wayland-live" << QByteArray() << false << S::Default;
    QTest::newRow("Wayland before X") << QByteArray() << QByteArray("wayland-live") << liveX << true << S::Default;
    QTest::newRow("an X display") << QByteArray() << QByteArray() << liveX << true << S::X11;
    QTest::newRow("stale Wayland socket") << QByteArray() << QByteArray("wayland-stale") << QByteArray() << true << S::None;
    QTest::newRow("Wayland socket gone") << QByteArray() << QByteArray("wayland-gone") << QByteArray() << true << S::None;
    QTest::newRow("Wayland path gone") << QByteArray() << dir + "/nothing-here" << QByteArray() << true << S::None;
    QTest::newRow("no runtime folder for the name") << QByteArray() << QByteArray("wayland-live") << QByteArray() << false << S::None;
    QTest::newRow("stale Wayland, working X") << QByteArray() << QByteArray("wayland-stale") << liveX << true << S::X11;
    QTest::newRow("stale Wayland, stale X") << QByteArray() << QByteArray("wayland-stale") << staleX << true << S::None;
    QTest::newRow("X on another host is Qt's to reach") << QByteArray() << QByteArray() << QByteArray("elsewhere.example:0") << true << S::X11;
}

void DesktopSessionTest::sessionFromTheEnvironment()
{
    QFETCH(QByteArray, platform);
    QFETCH(QByteArray, wayland);
    QFETCH(QByteArray, display);
    QFETCH(bool, runtimeDir);
    QFETCH(DesktopSession, expected);
    SetOrUnset("QT_QPA_PLATFORM", platform);
    SetOrUnset("WAYLAND_DISPLAY", wayland);
    SetOrUnset("DISPLAY", display);
    SetOrUnset("XDG_RUNTIME_DIR", runtimeDir ? QFile::encodeName(m_runtime.path()) : QByteArray());
    QCOMPARE(FindDesktopSession(), expected);
}

QTEST_APPLESS_MAIN(DesktopSessionTest)
#include "tst_desktopsession.moc"
