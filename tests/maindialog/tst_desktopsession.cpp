// Which Qt platforms the program starts on: the installed ones whose displays answer
// (a stale socket counts as none), Wayland before X, or those QT_QPA_PLATFORM names.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <set>
#include <string>

#include "app/DesktopSession.h"

using namespace pelkin;

namespace {

// A local socket at that path: listening (a display that answers), or bound and
// closed again (the file a display that went away leaves behind).
bool MakeSocket(const QByteArray& path, bool listening)
{
    sockaddr_un address{};
    // The limit is strict so that a byte stays for the closing NUL: with a sun_path of 108 bytes,
    // as on Linux, a path of 107 bytes is taken and one of 108 refused. The zeroed struct supplies
    // that NUL, since the copy below brings only the path's own bytes.
    if (path.size() >= int(sizeof address.sun_path))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // bind() is what creates the file, and it fails when the path already exists, so each path can
    // be made only once in a run.
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (listening && bound && ::listen(fd, 4) == 0)
        return true;  // kept open for the test program's life
    if (fd >= 0)
        ::close(fd);
    // Reached for a stale socket, or when a step failed. Closing the descriptor leaves the file in
    // place, and connecting to it is then refused. A socket that was to listen but could not gives
    // false here, even if it was bound.
    return bound && !listening;
}

// An empty value removes the variable, so a test row can't express one that is set but empty.
void SetOrUnset(const char* name, const QByteArray& value)
{
    if (value.isEmpty())
        qunsetenv(name);
    else
        qputenv(name, value);
}


// Sets all four variables on each call, so that neither the caller's own session nor the previous
// row shows through. The change holds for the whole process and is not undone afterwards.
void SetEnvironment(const QByteArray& platform, const QByteArray& wayland, const QByteArray& display,
                    const QByteArray& runtimeDir)
{
    SetOrUnset("QT_QPA_PLATFORM", platform);
    SetOrUnset("WAYLAND_DISPLAY", wayland);
    SetOrUnset("DISPLAY", display);
    SetOrUnset("XDG_RUNTIME_DIR", runtimeDir);
}

}  // namespace

using Platforms = std::set<std::string>;
// Lets the set travel through Qt's metatype system, which holds the values of test data columns.
// The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Platforms)

class DesktopSessionTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void platformsFromTheEnvironment_data();
    void platformsFromTheEnvironment();
    void theMessageNamesAMissingWaylandPlatform();
    void theMessageNamesAPlatformNotInstalled_data();
    void theMessageNamesAPlatformNotInstalled();
    void installedPlatformsAreReadFromQtsPlugins();

private:
    // Two folders, because a live "wayland-0" in this one would turn the rows that expect no
    // display into Wayland ones. Both are deleted with the test object, socket files included.
    QTemporaryDir m_runtime;         // stands for XDG_RUNTIME_DIR
    QTemporaryDir m_defaultRuntime;  // a runtime folder with a live "wayland-0"
};

// Qt Test runs this once before the other tests and skips them if it fails. The sockets are shared
// by all rows, which only connect to them or name them.
void DesktopSessionTest::initTestCase()
{
    QVERIFY(m_runtime.isValid() && m_defaultRuntime.isValid());
    const QByteArray dir = QFile::encodeName(m_runtime.path());
    QVERIFY(MakeSocket(dir + "/wayland-live", true));
    QVERIFY(MakeSocket(dir + "/wayland-stale", false));
    QVERIFY(MakeSocket(dir + "/x-live", true));
    QVERIFY(MakeSocket(dir + "/x-stale", false));
    QVERIFY(MakeSocket(QFile::encodeName(m_defaultRuntime.path()) + "/wayland-0", true));
}

void DesktopSessionTest::platformsFromTheEnvironment_data()
{
    QTest::addColumn<QByteArray>("platform");
    QTest::addColumn<QByteArray>("wayland");
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<QByteArray>("runtimeDir");
    QTest::addColumn<Platforms>("installed");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray dir = QFile::encodeName(m_runtime.path());
    const QByteArray defaultDir = QFile::encodeName(m_defaultRuntime.path());
    // The socket file is plain "x-live"; ":0" is the display number that DISPLAY carries after it.
    const QByteArray liveX = dir + "/x-live:0";
    const QByteArray staleX = dir + "/x-stale:0";
    // As a variable's value this means unset; as the expected result, that no platform can be
    // used.
    const QByteArray none;
    const Platforms all{"wayland", "xcb", "offscreen"};
    const Platforms noWayland{"xcb", "offscreen"};
    QTest::newRow("nothing") << none << none << none << dir << all << none;
    QTest::newRow("a platform named") << QByteArray("offscreen") << none << none << dir << all << QByteArray("offscreen");
    // Only the part before the colon is a platform's name to look up among the installed; the
    // arguments must come back unchanged.
    QTest::newRow("a platform with arguments") << QByteArray("offscreen:fontconfig") << none << none << dir << all
                                               << QByteArray("offscreen:fontconfig");
    QTest::newRow("a platform not installed") << QByteArray("nosuch") << none << none << dir << all << none;
    // Two entries fall away here: the empty one between the semicolons, and "wayland", whose
    // socket is stale. What remains is "offscreen", which needs no display.
    QTest::newRow("a list: stale Wayland skipped") << QByteArray("wayland;;offscreen") << QByteArray("wayland-stale")
                                                   << none << dir << all << QByteArray("offscreen");
    QTest::newRow("Wayland named, plugin missing") << QByteArray("wayland") << QByteArray("wayland-live") << none << dir
                                                   << noWayland << none;
    QTest::newRow("a Wayland display") << none << QByteArray("wayland-live") << none << dir << all << QByteArray("wayland");
    // An absolute path is used as it is, so this row does without a runtime folder.
    QTest::newRow("a Wayland socket path") << none << dir + "/wayland-live" << none << none << all << QByteArray("wayland");
    // With WAYLAND_DISPLAY unset, the name tried is "wayland-0" in the runtime folder. The first
    // row has the same variables but a folder without that socket, and finds nothing.
    QTest::newRow("Wayland's default name") << none << none << none << defaultDir << all << QByteArray("wayland");
    QTest::newRow("Wayland before X") << none << QByteArray("wayland-live") << liveX << dir << all
                                      << QByteArray("wayland;xcb");
    QTest::newRow("Wayland without its plugin") << none << QByteArray("wayland-live") << none << dir << noWayland << none;
    QTest::newRow("Wayland without its plugin, X") << none << QByteArray("wayland-live") << liveX << dir << noWayland
                                                   << QByteArray("xcb");
    QTest::newRow("an X display") << none << none << liveX << dir << all << QByteArray("xcb");
    // X answers but has no plugin, and Wayland has its plugin but no socket, so neither can be
    // used.
    QTest::newRow("an X display, xcb not installed") << none << none << liveX << dir << Platforms{"wayland"} << none;
    QTest::newRow("stale Wayland socket") << none << QByteArray("wayland-stale") << none << dir << all << none;
    // Unlike the stale socket, no file was ever made at this path.
    QTest::newRow("Wayland socket gone") << none << QByteArray("wayland-gone") << none << dir << all << none;
    QTest::newRow("Wayland path gone") << none << dir + "/nothing-here" << none << dir << all << none;
    // The same name finds the live socket in the rows that give a runtime folder; a bare name
    // without one leads nowhere.
    QTest::newRow("no runtime folder for the name") << none << QByteArray("wayland-live") << none << none << all << none;
    QTest::newRow("stale Wayland, working X") << none << QByteArray("wayland-stale") << liveX << dir << all
                                              << QByteArray("xcb");
    QTest::newRow("stale Wayland, stale X") << none << QByteArray("wayland-stale") << staleX << dir << all << none;
    // A display with a host name counts without being tried: nothing answers at this one, yet xcb
    // is expected.
    QTest::newRow("X on another host is Qt's to reach") << none << none << QByteArray("elsewhere.example:0") << dir
                                                        << all << QByteArray("xcb");
}

void DesktopSessionTest::platformsFromTheEnvironment()
{
    QFETCH(QByteArray, platform);
    QFETCH(QByteArray, wayland);
    QFETCH(QByteArray, display);
    QFETCH(QByteArray, runtimeDir);
    QFETCH(Platforms, installed);
    QFETCH(QByteArray, expected);
    // Has to come before FindPlatforms, which is handed only the installed set and takes the rest
    // from the environment.
    SetEnvironment(platform, wayland, display, runtimeDir);
    QCOMPARE(QByteArray::fromStdString(FindPlatforms(installed)), expected);
}

// Where Qt's Wayland platform is what is missing, the message says so.
void DesktopSessionTest::theMessageNamesAMissingWaylandPlatform()
{
    const QByteArray dir = QFile::encodeName(m_runtime.path());
    SetEnvironment({}, "wayland-live", {}, dir);
    const std::string missing = NoDesktopMessage({"xcb"});
    QVERIFY(missing.starts_with(kNoDesktopMessage));
    QVERIFY(missing.find("qt6-wayland") != std::string::npos);
    // Compared whole: once the plugin is installed, nothing may follow the general message, though
    // the live display is still set.
    QCOMPARE(NoDesktopMessage({"xcb", "wayland"}), std::string(kNoDesktopMessage));
    // With a stale socket the plugin would not help, so its package must not be mentioned even
    // though it is missing.
    SetEnvironment({}, "wayland-stale", {}, dir);
    QCOMPARE(NoDesktopMessage({"xcb"}), std::string(kNoDesktopMessage));
}

void DesktopSessionTest::theMessageNamesAPlatformNotInstalled_data()
{
    QTest::addColumn<QByteArray>("platform");
    QTest::addColumn<QByteArray>("wayland");
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<bool>("noDesktop");  // the no-desktop message follows too
    const QByteArray dir = QFile::encodeName(m_runtime.path());
    QTest::newRow("a working X display") << QByteArray("bogus") << QByteArray() << dir + "/x-live:0" << false;
    QTest::newRow("a working Wayland display") << QByteArray("bogus") << QByteArray("wayland-live") << QByteArray()
                                               << false;
    QTest::newRow("no display that answers") << QByteArray("bogus") << QByteArray("wayland-stale") << dir + "/x-stale:0"
                                             << true;
    // Both entries fail for different reasons: xcb is installed but its display is stale, while
    // "Bogus:arg" is not installed. The message is to name the latter as "bogus", in lower case
    // and without its argument.
    QTest::newRow("one of two not installed, no display") << QByteArray("xcb;Bogus:arg") << QByteArray()
                                                          << dir + "/x-stale:0" << true;
}

// A name in QT_QPA_PLATFORM that is not installed is named, with those that are; with
// a desktop session that answers, that is all there is to say.
void DesktopSessionTest::theMessageNamesAPlatformNotInstalled()
{
    QFETCH(QByteArray, platform);
    QFETCH(QByteArray, wayland);
    QFETCH(QByteArray, display);
    QFETCH(bool, noDesktop);
    SetEnvironment(platform, wayland, display, QFile::encodeName(m_runtime.path()));
    const Platforms installed{"offscreen", "wayland", "xcb"};
    // Holds even in the rows with a live display: a name that is not installed does not fall back
    // to the platforms that would work.
    QCOMPARE(QByteArray::fromStdString(FindPlatforms(installed)), QByteArray());
    const std::string message = NoDesktopMessage(installed);
    // The installed names come in the set's sorted order, so the text is the same on each run.
    QVERIFY2(message.starts_with("Pelkin cannot start: QT_QPA_PLATFORM names \"bogus\", not installed here "
                                 "(installed: offscreen, wayland, xcb)."),
             message.c_str());
    // Searched for anywhere in the text, since here the general message comes after the sentence
    // about the name.
    QCOMPARE(message.find(kNoDesktopMessage) != std::string::npos, noDesktop);
}

// The platforms every Qt of Debian installs with its GUI library, the offscreen one
// these tests run on among them.
void DesktopSessionTest::installedPlatformsAreReadFromQtsPlugins()
{
    // Asks the Qt of the machine the test runs on, unlike the other tests, which pass made-up
    // sets.
    const Platforms installed = InstalledPlatforms();
    QVERIFY(installed.contains("offscreen"));
    QVERIFY(installed.contains("xcb"));
    QVERIFY(!installed.contains(""));
}

// Without an application object no platform plugin is loaded, so the tests are free to put
// unusable values in QT_QPA_PLATFORM and the display variables.
QTEST_APPLESS_MAIN(DesktopSessionTest)
#include "tst_desktopsession.moc"
