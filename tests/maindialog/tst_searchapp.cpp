// The application object: start-up runs the main window modally and ends when
// it closes; F1 opens the help file; without a desktop the program says so.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDesktopServices>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

#include "app/CSearchApp.h"
#include "tests/support_ui/OpenerRecorder.h"
#include "ui/CSearchDlg.h"
#include "ui/dialog/SystemMenu.h"
#include "ui/resources/ResourceIds.h"

using namespace pelkin;
using test::OpenerRecorder;

namespace {

// Runs a step once the modal main window is up; the step ends with the window closed.
void WhenMainWindowIsUp(CSearchApp& app, std::function<void(CSearchDlg&)> step)
{
    // Queue this before calling InitInstance, which blocks until the window closes; the timer then
    // fires inside the window's own event loop. The step is captured by value because this
    // function has returned by that time.
    QTimer::singleShot(0, &app, [&app, step] {
        // Keeps handling events until the window exists, or fails after the macro's time limit.
        QTRY_VERIFY(qobject_cast<CSearchDlg*>(app.MainWindow()));
        auto* dlg = qobject_cast<CSearchDlg*>(app.MainWindow());
        QTRY_VERIFY(dlg->isVisible());
        step(*dlg);
        // A failed check inside the step returns from the step only, so the window may still be
        // open here. It has to be closed, or InitInstance would not return and the test run would
        // hang.
        if (dlg->isVisible())
            dlg->reject();
    });
}

}  // namespace

// Tests the application object in two ways. The window tests run it in this process: they queue a
// step with WhenMainWindowIsUp and then call InitInstance, which returns once the window has
// closed and can be called again by the next test. The start-up failures need a process of their
// own, so those tests start the built program with a prepared environment and read its exit code
// and output.
class SearchAppTest : public QObject {
    Q_OBJECT

public:
    // Keeps a reference only, so the application object must outlive the test object; main creates
    // it first.
    explicit SearchAppTest(CSearchApp& app) : m_app(app) {}

private slots:
    void startupRunsTheMainWindowUntilEscape();
    void closeFromTheSystemMenuEndsTheRun();
    void f1OpensTheHelpFileAndTheWindowStays();
    void withoutADesktopTheProgramSaysSoAndFails_data();
    void withoutADesktopTheProgramSaysSoAndFails();
    void aPlatformNotInstalledIsNamedWhereADesktopAnswers();
    void windowsAreTiedToTheDesktopEntry();

private:
    CSearchApp& m_app;
    // Also holds the socket that aPlatformNotInstalledIsNamedWhereADesktopAnswers listens on. The
    // folder is deleted with the test object.
    QTemporaryDir m_runtime;  // the runtime folder of the program's runs, with no display in it
};

void SearchAppTest::startupRunsTheMainWindowUntilEscape()
{
    bool ran = false;
    WhenMainWindowIsUp(m_app, [&](CSearchDlg& dlg) {
        ran = true;
        QVERIFY(!dlg.parentWidget());
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Pelkin"));
        // The key goes to the edit field, where the focus would be, and has to find its way up to
        // the dialog.
        QTest::keyClick(dlg.GetDlgItem(IDC_FIND_WHAT), Qt::Key_Escape);
        QVERIFY(!dlg.isVisible());
    });
    // Returns false after an ordinary run too. The window has closed by now, so what the step
    // recorded can be checked straight away.
    QCOMPARE(m_app.InitInstance(), false);
    QVERIFY(ran);
    QVERIFY(!m_app.MainWindow());
}

void SearchAppTest::closeFromTheSystemMenuEndsTheRun()
{
    WhenMainWindowIsUp(m_app, [](CSearchDlg& dlg) { dlg.OnSysCommand(COMMAND_CLOSE); });
    QCOMPARE(m_app.InitInstance(), false);
}

void SearchAppTest::f1OpensTheHelpFileAndTheWindowStays()
{
    OpenerRecorder opener;
    // While this handler is set, Qt passes file URLs to the recorder's open slot instead of the
    // desktop.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opener, "open");
    bool stayedOpen = false;
    WhenMainWindowIsUp(m_app, [&](CSearchDlg& dlg) {
        dlg.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        QTest::keyClick(dlg.GetDlgItem(IDC_FIND_WHAT), Qt::Key_F1);
        // Noted inside the step, because the helper closes the window as soon as the step ends.
        stayedOpen = dlg.isVisible();
    });
    m_app.InitInstance();
    // Removed before the checks: a failed check returns at once, and the handler would then still
    // point to the recorder that has gone out of scope.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QVERIFY(stayedOpen);
    QCOMPARE(opener.urls.size(), 1);
    // The suffix is added to the full name of the running executable: /opt/demo gives
    // /opt/demo.HLP. The comparison is made on bytes, as the file system stores the name.
    const QByteArray expected = QFile::encodeName(QCoreApplication::applicationFilePath()) + ".HLP";
    QCOMPARE(test::UrlPathBytes(opener.urls[0]), expected);
    QVERIFY(!QFile::exists(QString::fromUtf8(expected)));  // none ships; it is asked for anyway
}

void SearchAppTest::withoutADesktopTheProgramSaysSoAndFails_data()
{
    // An empty display, wayland or platform means that the variable is not set at all for that
    // run.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("wayland");
    QTest::addColumn<QString>("platform");  // QT_QPA_PLATFORM
    QTest::newRow("no arguments") << QStringList() << QString() << QString() << QString();
    QTest::newRow("arguments change nothing") << QStringList{"-platform", "offscreen", "needle", "/tmp"} << QString()
                                              << QString() << QString();
    QTest::newRow("a display that does not answer") << QStringList() << QStringLiteral(":987") << QString() << QString();
    QTest::newRow("a display socket that does not answer") << QStringList() << QStringLiteral("unix:986.0") << QString()
                                                           << QString();
    // A bare name is looked up in XDG_RUNTIME_DIR, which the test points at its own folder; the
    // next row gives a full path instead.
    QTest::newRow("a Wayland display whose socket is gone") << QStringList() << QString()
                                                            << QStringLiteral("wayland-gone") << QString();
    QTest::newRow("a Wayland socket path that is gone") << QStringList() << QString()
                                                        << m_runtime.filePath(QStringLiteral("no-socket")) << QString();
    QTest::newRow("stale Wayland and stale X") << QStringList() << QStringLiteral(":987") << QStringLiteral("wayland-gone")
                                               << QString();
    // Qt itself aborts on both: a platform that is not installed, and an X server that
    // refuses the connection (nothing listens on the loopback's port 6000 + 187).
    QTest::newRow("a platform that is not installed") << QStringList() << QString() << QString()
                                                      << QStringLiteral("nosuchplatform");
    QTest::newRow("an X server that refuses") << QStringList() << QStringLiteral("127.0.0.1:187") << QString()
                                              << QString();
}

void SearchAppTest::withoutADesktopTheProgramSaysSoAndFails()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, display);
    QFETCH(QString, wayland);
    QFETCH(QString, platform);
    QProcess pelkin;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The rest of the environment is kept, but these three would lead the program to the desktop
    // the tests themselves run on.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    if (!display.isEmpty())
        env.insert(QStringLiteral("DISPLAY"), display);
    if (!wayland.isEmpty())
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), wayland);
    if (!platform.isEmpty())
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    // With no WAYLAND_DISPLAY set, a Wayland client tries wayland-0 in this folder, so the real
    // runtime folder could offer it a live desktop.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    pelkin.setProcessEnvironment(env);
    pelkin.start(QStringLiteral(PELKIN_EXECUTABLE), arguments);
    QVERIFY(pelkin.waitForFinished(20000));
    // Tells an orderly exit from an abort, and comes first because the exit code means something
    // only after a normal exit.
    QCOMPARE(pelkin.exitStatus(), QProcess::NormalExit);
    QCOMPARE(pelkin.exitCode(), 1);
    const QString message = QString::fromUtf8(pelkin.readAllStandardError());
    QVERIFY2(message.contains("Pelkin needs a desktop session"), qPrintable(message));
    QVERIFY(message.contains("pelkin-find"));
    // The message belongs on standard error alone, so a caller that reads the output gets nothing.
    QVERIFY(pelkin.readAllStandardOutput().isEmpty());
}

void SearchAppTest::aPlatformNotInstalledIsNamedWhereADesktopAnswers()
{
    // An X display that answers: a socket that listens, which the program only connects to.
    const QByteArray socketPath = QFile::encodeName(m_runtime.filePath(QStringLiteral("x-answers")));
    // Starts zeroed, so the path copied in below is followed by a zero byte.
    sockaddr_un address{};
    // Strictly less, to leave room for that zero: with the 108 bytes Linux gives sun_path, a path
    // of 107 bytes fits and one of 108 does not.
    QVERIFY(socketPath.size() < int(sizeof address.sun_path));
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.constData(), std::size_t(socketPath.size()));
    // SOCK_CLOEXEC keeps the started program from inheriting the listening socket.
    const int display = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    QVERIFY(display >= 0);
    QVERIFY(::bind(display, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0);
    // From here the kernel completes connections by itself and holds them in the queue, so the
    // test needs no accept while it waits for the program.
    QVERIFY(::listen(display, 4) == 0);

    QProcess pelkin;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // The socket's full path takes the place of a host name, as in /tmp/demo/x-answers:0.
    env.insert(QStringLiteral("DISPLAY"), QFile::decodeName(socketPath) + QStringLiteral(":0"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("bogus"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    pelkin.setProcessEnvironment(env);
    pelkin.start(QStringLiteral(PELKIN_EXECUTABLE), QStringList());
    QVERIFY(pelkin.waitForFinished(20000));
    ::close(display);
    QCOMPARE(pelkin.exitStatus(), QProcess::NormalExit);
    QCOMPARE(pelkin.exitCode(), 1);
    const QString message = QString::fromUtf8(pelkin.readAllStandardError());
    QVERIFY2(message.startsWith(QStringLiteral("Pelkin cannot start: QT_QPA_PLATFORM names \"bogus\", not installed")),
             qPrintable(message));
    // The display answered, so the missing platform must be given as the reason, not the missing
    // desktop.
    QVERIFY2(!message.contains(QStringLiteral("needs a desktop session")), qPrintable(message));
}

// The Wayland app id is the desktop entry's name, and the X window class is the
// entry's StartupWMClass.
void SearchAppTest::windowsAreTiedToTheDesktopEntry()
{
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral(PELKIN_APP_ID));
    QCOMPARE(QStringLiteral(PELKIN_APP_ID ".desktop"), QFileInfo(QStringLiteral(PELKIN_DESKTOP_FILE)).fileName());
    QFile entry(QStringLiteral(PELKIN_DESKTOP_FILE));
    QVERIFY(entry.open(QIODevice::ReadOnly));
    // Split into lines so that the entry must match a whole line; a longer class name that merely
    // starts the same would not pass.
    const QByteArrayList lines = entry.readAll().split('\n');
    QVERIFY(lines.contains("StartupWMClass=" + QCoreApplication::applicationName().toUtf8()));
}

int main(int argc, char** argv)
{
    // QTEST_MAIN would create an application object of its own, and Qt allows one at a time, so
    // main is written out. Declared first, the application is destroyed after the test that refers
    // to it.
    CSearchApp app(argc, argv);
    SearchAppTest test(app);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_searchapp.moc"
