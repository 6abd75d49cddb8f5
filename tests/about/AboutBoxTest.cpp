/*
 * Drives the About box with the events a user would cause: pointer moves, presses and releases
 * sent to its window, keys, and the press action offered to screen readers. A recorder is
 * installed as the handler for four URL schemes around each test, so an opened link leaves its URL
 * in a list that the tests compare, and no browser starts. The highlight colour is set before the
 * box is built, because the links read it then. Tests that run a box with DoModal() arm a
 * zero-delay timer first, since that call returns only when the box has ended.
 */
#include <QAccessible>
#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <functional>
#include <memory>

#include "tests/support_ui/KeySteps.h"
#include "tests/support_ui/OpenerRecorder.h"
#include "ui/about/CAboutBox.h"
#include "ui/about/CLinkLabel.h"
#include "ui/resources/MakerInfo.h"
#include "ui/resources/ResourceIds.h"

using namespace pelkin;
using test::OpenerRecorder;

namespace {

// The link colour expected while the pointer is elsewhere. The highlight colours used by the tests
// differ from it, so the two states can be told apart.
const QColor kBlue(0, 0, 255);

// The label that shows exactly that text, or null.
QLabel* LabelShowing(QWidget& dialog, const QString& text)
{
    // The first match wins. Callers only need to know whether such a label exists.
    for (QLabel* label : dialog.findChildren<QLabel*>())
        if (label->text() == text)
            return label;
    return nullptr;
}

// True when some pixel of the label is drawn in exactly that colour.
bool DrawnIn(QWidget& label, const QColor& colour)
{
    // grab() renders the label into a pixmap, so this checks what is painted, not just the colour
    // the label reports. The match is exact, so at least one pixel must be left unblended by
    // antialiasing.
    const QImage image = label.grab().toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).rgb() == colour.rgb())
                return true;
    return false;
}

void SetHighlight(const QColor& colour)
{
    // The palette belongs to the application and outlasts a test. init() sets the highlight again
    // before each one, so a test may change it without affecting the next.
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Highlight, colour);
    QApplication::setPalette(palette);
}

// A point of the dialog outside both links.
QPoint Away(CAboutBox& about)
{
    // Close to the bottom-left corner, given in the dialog's own coordinates.
    return QPoint(2, about.height() - 2);
}

// The pointer as the window system reports it: to the window, which hands it on
// to the widget under the pointer, or to the one a press went to.
QWindow* WindowOf(QWidget& widget)
{
    // windowHandle() is null until the dialog has a native window, so the box must have been shown
    // before any of the pointer helpers is used.
    return widget.window()->windowHandle();
}

QPoint InWindow(QWidget& widget, const QPoint& point)
{
    // Callers give points relative to the widget, while the events are sent to the window, which
    // needs them relative to its own top-left corner.
    return widget.mapTo(widget.window(), point);
}

void MoveTo(QWidget& widget, const QPoint& point)
{
    QTest::mouseMove(WindowOf(widget), InWindow(widget, point));
    // Lets pending enter, leave and paint events be handled before the caller looks at the hover
    // state.
    QCoreApplication::processEvents();
}

void PressAt(QWidget& widget, const QPoint& point, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mousePress(WindowOf(widget), button, {}, InWindow(widget, point));
}

void ReleaseAt(QWidget& widget, const QPoint& point, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseRelease(WindowOf(widget), button, {}, InWindow(widget, point));
}

// A mouse step of a gesture, at a place of the About box.
enum class Place { Away, Web, Mail };
enum class Step { Press, Move, Release };
struct MouseStep {
    Step step;
    Place place;
};

}  // namespace

// QTest finds the type of a data column through Qt's meta-type system, so types used with
// addColumn() and QFETCH() have to be declared to it, at global scope. Declaring the element type
// also covers QList<MouseStep> and QList<Place>.
Q_DECLARE_METATYPE(MouseStep)
Q_DECLARE_METATYPE(Place)
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

class AboutBoxTest : public QObject {
    Q_OBJECT

private slots:
    // QTest runs init() and cleanup() around each test function, and around each row where there
    // is a table. A slot ending in _data supplies the rows for the test of the same name.
    void init();
    void cleanup();

    void templateShowsTheProgramAndTheMaker();
    void everyTextFitsItsLabel();
    void okEscapeAndCloseEndTheBox_data();
    void okEscapeAndCloseEndTheBox();

    void linksAreBlueUntilThePointerComesOver();
    void pointerOverALinkTurnsItToTheHighlightAndBack();
    void movesInsideKeepTheLinkOver();
    void highlightIsReadWhenTheBoxIsMade();
    void closingWhileOverALinkLetsTheMouseGo();
    void handCursorOverTheLinks();
    void linkOpensWhenReleasedOverIt_data();
    void linkOpensWhenReleasedOverIt();

    void releaseHandsTheTargetToTheOpener_data();
    void releaseHandsTheTargetToTheOpener();
    void otherButtonsOpenNothing();
    void laterTextsDoNotChangeTheTarget();
    void targetUrls_data();
    void targetUrls();

    void linksAreLinksToAScreenReader();
    void tabReachesEachLinkAndOk();
    void focusedLinkShowsAFocusMarker();
    void enterOrSpaceOnAFocusedLinkOpensIt_data();
    void enterOrSpaceOnAFocusedLinkOpensIt();
    void okStaysTheDefaultAndEscapeClosesFromALink();
    void altSpaceLeavesOkAlone();

private:
    // Built by init() and destroyed by cleanup(), so no test sees a box that another has used.
    std::unique_ptr<CAboutBox> m_about;
    // Lives as long as the test object and is registered as URL handler only between init() and
    // cleanup().
    OpenerRecorder m_opener;
};

void AboutBoxTest::init()
{
    // The recorder is shared by all tests, so URLs left by the previous one must go first.
    m_opener.urls.clear();
    // With a handler set, QDesktopServices passes a URL of that scheme to the recorder's "open"
    // slot. A scheme missing from this list would reach the desktop's real browser, mail program
    // or file manager.
    for (const char* scheme : {"http", "https", "mailto", "file"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_opener, "open");
    // Has to come before the box is constructed: its links keep the highlight they find at that
    // moment.
    SetHighlight(QColor(200, 40, 10));
    m_about = std::make_unique<CAboutBox>();
    QVERIFY(m_about->Create());
    m_about->show();
    // The mouse helpers need a native window on the screen, so wait for it. A failure in init()
    // makes QTest skip the test body.
    QVERIFY(QTest::qWaitForWindowExposed(m_about.get()));
}

void AboutBoxTest::cleanup()
{
    // The box goes before the handlers are removed, so nothing can reach the real desktop programs
    // while it is being destroyed.
    m_about.reset();
    for (const char* scheme : {"http", "https", "mailto", "file"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

void AboutBoxTest::templateShowsTheProgramAndTheMaker()
{
    CAboutBox& about = *m_about;
    QCOMPARE(about.windowTitle(), QStringLiteral("About"));
    // Dialog units depend on the font, so the box converts the expected size itself; fixed pixel
    // numbers would hold for one font only.
    QCOMPARE(about.size(), about.DialogUnitsToPixels(0, 0, 160, 87).size());
    auto* ok = qobject_cast<QPushButton*>(about.GetDlgItem(IDOK));
    QVERIFY(ok);
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    QVERIFY(ok->isDefault());
    // The labels held as members must be the very controls found under these ids, or the tests on
    // the members would say nothing about what is on the screen.
    QCOMPARE(about.GetDlgItem(IDC_ABOUT_WEB), &about.m_linkWeb);
    QCOMPARE(about.GetDlgItem(IDC_ABOUT_MAIL), &about.m_linkMail);
    QCOMPARE(about.m_linkWeb.text(), QString::fromUtf8(kMakerWebAddress));
    QCOMPARE(about.m_linkMail.text(), QString::fromUtf8(kMakerMailAddress));
    QVERIFY(LabelShowing(about, QString::fromUtf8(kNoticeLine)));
    QVERIFY(LabelShowing(about, QStringLiteral("Pelkin Version 1.0")));
    // The target is what a link opens. It is kept apart from the text shown, so both are checked.
    QCOMPARE(about.m_linkWeb.Target(), std::string(kMakerWebAddress));
    QCOMPARE(about.m_linkMail.Target(), std::string(kMakerMailAddress));
}

void AboutBoxTest::everyTextFitsItsLabel()
{
    for (QLabel* label : m_about->findChildren<QLabel*>()) {
        if (label->text().isEmpty())
            continue;
        // sizeHint() gives the width the text needs in the current font; a narrower label would
        // cut it off. geometry() is in the parent's coordinates, which are the dialog's for labels
        // placed directly in it.
        QVERIFY2(label->sizeHint().width() <= label->width(), qPrintable(label->text()));
        QVERIFY2(m_about->rect().contains(label->geometry()), qPrintable(label->text()));
    }
}

void AboutBoxTest::okEscapeAndCloseEndTheBox_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("result");
    // Both ways through the OK button give Accepted, both ways round it Rejected.
    QTest::newRow("OK") << QStringLiteral("ok") << int(QDialog::Accepted);
    QTest::newRow("Enter") << QStringLiteral("enter") << int(QDialog::Accepted);
    QTest::newRow("Escape") << QStringLiteral("escape") << int(QDialog::Rejected);
    QTest::newRow("close box") << QStringLiteral("close") << int(QDialog::Rejected);
}

void AboutBoxTest::okEscapeAndCloseEndTheBox()
{
    QFETCH(QString, how);
    QFETCH(int, result);
    QWidget owner;
    owner.show();
    CAboutBox about(&owner);
    // Only recorded in the timer and checked after DoModal(): a failing QVERIFY inside the lambda
    // would just leave the lambda.
    bool modalOverOwner = false;
    // Fires in the event loop that DoModal() starts, which is the only time to act on the box
    // before the call returns.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<CAboutBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        modalOverOwner = box == &about && box->parentWidget() == &owner;
        if (how == "ok")
            QTest::mouseClick(qobject_cast<QPushButton*>(box->GetDlgItem(IDOK)), Qt::LeftButton);
        else if (how == "enter")
            QTest::keyClick(box, Qt::Key_Return);
        else if (how == "escape")
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->close();
        // When the action did not close the box, this ends the loop with a result that no row
        // expects, so the test fails instead of hanging.
        if (box->isVisible())
            box->done(-2);
    });
    QCOMPARE(about.DoModal(), result);
    QVERIFY(modalOverOwner);
}

void AboutBoxTest::linksAreBlueUntilThePointerComesOver()
{
    for (CLinkLabel* link : {&m_about->m_linkWeb, &m_about->m_linkMail}) {
        QVERIFY(!link->IsHovering());
        QCOMPARE(link->CtlColor(), kBlue);
        QVERIFY(DrawnIn(*link, kBlue));
        // With this off, Qt does not fill the label's rectangle first, so the dialog's background
        // stays visible behind the text.
        QVERIFY(!link->autoFillBackground());
    }
}

void AboutBoxTest::pointerOverALinkTurnsItToTheHighlightAndBack()
{
    CAboutBox& about = *m_about;
    CLinkLabel& web = about.m_linkWeb;
    // Starts outside, so that the following move really enters the link wherever the pointer was
    // before.
    MoveTo(about, Away(about));
    MoveTo(web, QPoint(3, 3));
    QVERIFY(web.IsHovering());
    QCOMPARE(web.CtlColor(), QColor(200, 40, 10));
    QVERIFY(DrawnIn(web, QColor(200, 40, 10)));
    QVERIFY(!QWidget::mouseGrabber());  // the label follows the pointer without holding the mouse
    QVERIFY(!about.m_linkMail.IsHovering());

    MoveTo(about, Away(about));
    QVERIFY(!web.IsHovering());
    QCOMPARE(web.CtlColor(), kBlue);
    QVERIFY(DrawnIn(web, kBlue));
    QVERIFY(QWidget::mouseGrabber() == nullptr);
}

void AboutBoxTest::movesInsideKeepTheLinkOver()
{
    // Probes the limits of the label. If it is 100 pixels wide, x = 99 is still over the link and
    // x = 100 is not.
    CLinkLabel& mail = m_about->m_linkMail;
    MoveTo(mail, QPoint(1, 1));
    QVERIFY(mail.IsHovering());
    MoveTo(mail, QPoint(mail.width() - 1, mail.height() - 1));  // last pixel inside
    QVERIFY(mail.IsHovering());
    MoveTo(mail, QPoint(mail.width(), 1));  // the right edge is outside
    QVERIFY(!mail.IsHovering());
    MoveTo(mail, QPoint(0, 0));  // the top-left pixel is inside
    QVERIFY(mail.IsHovering());
}

void AboutBoxTest::highlightIsReadWhenTheBoxIsMade()
{
    // The box from init() exists already, so its links must still turn to the old highlight when
    // the pointer comes over them.
    SetHighlight(QColor(10, 160, 60));
    MoveTo(m_about->m_linkWeb, QPoint(2, 2));
    QCOMPARE(m_about->m_linkWeb.CtlColor(), QColor(200, 40, 10));

    CAboutBox next;
    // The colour can be asked for without Create() or show(), since it is fixed by construction
    // alone.
    QCOMPARE(next.m_linkWeb.HoverColour(), QColor(10, 160, 60));
    QCOMPARE(next.m_linkMail.HoverColour(), QColor(10, 160, 60));
}

void AboutBoxTest::closingWhileOverALinkLetsTheMouseGo()
{
    QWidget owner;
    owner.show();
    CAboutBox about(&owner);
    bool hovering = false;
    QTimer::singleShot(0, [&] {
        MoveTo(about.m_linkMail, QPoint(2, 2));
        hovering = about.m_linkMail.IsHovering();
        // Escape comes while the pointer is still over the link and no move off it follows, so
        // closing the box has to end the hover by itself.
        QTest::keyClick(&about, Qt::Key_Escape);
        if (about.isVisible())
            about.done(-2);
    });
    QCOMPARE(about.DoModal(), int(QDialog::Rejected));
    QVERIFY(hovering);
    // The box lives on the stack and outlasts its closing, so its links can still be asked.
    QVERIFY(!about.m_linkMail.IsHovering());
    QVERIFY(QWidget::mouseGrabber() == nullptr);
}

void AboutBoxTest::handCursorOverTheLinks()
{
    CLinkLabel& web = m_about->m_linkWeb;
    QVERIFY(web.HasHandCursor());
    MoveTo(*m_about, Away(*m_about));
    MoveTo(web, QPoint(4, 2));
    // Qt sets this attribute on a widget that was given a cursor of its own; one that inherits its
    // parent's cursor lacks it.
    QVERIFY(web.testAttribute(Qt::WA_SetCursor));
    QCOMPARE(web.cursor().shape(), Qt::BitmapCursor);
    QCOMPARE(web.cursor().hotSpot(), QPoint(0, 0));
    QCOMPARE(web.cursor().bitmap().size(), QSize(32, 32));  // the hand of cursor resource 130
    // The dialog itself keeps the ordinary pointer.
    QVERIFY(!m_about->testAttribute(Qt::WA_SetCursor));
    // The window shows the hand while the pointer is over the link, and the ordinary
    // pointer again with the first move off it.
    QCOMPARE(WindowOf(web)->cursor().shape(), Qt::BitmapCursor);
    MoveTo(*m_about, Away(*m_about));
    QCOMPARE(WindowOf(web)->cursor().shape(), Qt::ArrowCursor);
}

void AboutBoxTest::linkOpensWhenReleasedOverIt_data()
{
    // The steps are played in order, starting with the pointer outside both links. The second
    // column lists the links that must have opened, in order; an empty list means none.
    QTest::addColumn<QList<MouseStep>>("steps");
    QTest::addColumn<QList<Place>>("opened");
    using S = Step;
    using P = Place;
    QTest::newRow("click on the link") << QList<MouseStep>{{S::Move, P::Web}, {S::Press, P::Web}, {S::Release, P::Web}}
                                       << QList<Place>{P::Web};
    QTest::newRow("press on the link, release outside")
        << QList<MouseStep>{{S::Move, P::Web}, {S::Press, P::Web}, {S::Move, P::Away}, {S::Release, P::Away}}
        << QList<Place>{};
    QTest::newRow("press outside, release on the link")
        << QList<MouseStep>{{S::Move, P::Away}, {S::Press, P::Away}, {S::Move, P::Web}, {S::Release, P::Web}}
        << QList<Place>{P::Web};
    QTest::newRow("off the link and back before the release")
        << QList<MouseStep>{{S::Press, P::Web}, {S::Move, P::Away}, {S::Move, P::Web}, {S::Release, P::Web}}
        << QList<Place>{P::Web};
    // Qt normally keeps sending mouse events to the widget that took the press. Here the link
    // under the pointer at the release counts, so the mail link opens and the web link does not.
    QTest::newRow("press on one link, release on the other")
        << QList<MouseStep>{{S::Press, P::Web}, {S::Move, P::Mail}, {S::Release, P::Mail}} << QList<Place>{P::Mail};
    QTest::newRow("release without a press") << QList<MouseStep>{{S::Release, P::Mail}} << QList<Place>{P::Mail};
}

// Whatever came before, a link opens exactly when the left button is released over it.
void AboutBoxTest::linkOpensWhenReleasedOverIt()
{
    QFETCH(QList<MouseStep>, steps);
    QFETCH(QList<Place>, opened);
    CAboutBox& about = *m_about;
    // The casts give the labels and the dialog one common type, so the result is a reference to
    // the real widget in all three cases.
    const auto widgetAt = [&](Place place) -> QWidget& {
        return place == Place::Web ? static_cast<QWidget&>(about.m_linkWeb)
                                   : place == Place::Mail ? static_cast<QWidget&>(about.m_linkMail) : about;
    };
    const auto pointAt = [&](Place place) { return place == Place::Away ? Away(about) : QPoint(3, 3); };
    MoveTo(about, Away(about));
    for (const MouseStep& s : steps) {
        QWidget& widget = widgetAt(s.place);
        if (s.step == Step::Press)
            PressAt(widget, pointAt(s.place));
        else if (s.step == Step::Release)
            ReleaseAt(widget, pointAt(s.place));
        // Hover is compared after moves only. A row such as "release without a press" acts on a
        // link to which no move has led.
        if (s.step != Step::Move)
            continue;
        MoveTo(widget, pointAt(s.place));
        // A move over a link leads to Over, a move outside back to Away, whatever button is held.
        QCOMPARE(about.m_linkWeb.IsHovering(), s.place == Place::Web);
        QCOMPARE(about.m_linkMail.IsHovering(), s.place == Place::Mail);
    }
    QList<QUrl> expected;
    // The rows list only Web and Mail as opened, so whatever is not Web stands for Mail.
    for (Place place : opened)
        expected << CLinkLabel::TargetUrl(place == Place::Web ? kMakerWebAddress : kMakerMailAddress);
    QCOMPARE(m_opener.urls, expected);
}

void AboutBoxTest::releaseHandsTheTargetToTheOpener_data()
{
    QTest::addColumn<bool>("mail");
    QTest::addColumn<QUrl>("opened");
    QTest::newRow("web") << false << QUrl(QString::fromUtf8(kMakerWebAddress));
    // A bare e-mail address is no URL with a scheme, so the label has to add "mailto:"; the web
    // address goes out as it is.
    QTest::newRow("e-mail") << true << QUrl(QStringLiteral("mailto:") + QString::fromUtf8(kMakerMailAddress));
}

void AboutBoxTest::releaseHandsTheTargetToTheOpener()
{
    QFETCH(bool, mail);
    QFETCH(QUrl, opened);
    CLinkLabel& link = mail ? m_about->m_linkMail : m_about->m_linkWeb;
    // No press is needed, and where on the label it happens does not matter.
    ReleaseAt(link, QPoint(link.width() - 2, 1));
    // Comparing the whole list also rules out a second opening. The comparison leaves the test
    // when it fails, so front() below finds an entry.
    QCOMPARE(m_opener.urls, QList<QUrl>{opened});
    // The label's own text reaches the opener whole, the e-mail address behind "mailto:".
    const QUrl& url = m_opener.urls.front();
    if (mail)
        QCOMPARE(url.path(), QString::fromUtf8(kMakerMailAddress));
    else
        QCOMPARE(url.toString(), QString::fromUtf8(kMakerWebAddress));
    QCOMPARE(link.Target(), std::string(mail ? kMakerMailAddress : kMakerWebAddress));
    // Opening a link must leave the box open.
    QVERIFY(m_about->isVisible());
}

void AboutBoxTest::otherButtonsOpenNothing()
{
    // Press and release are both sent, because the release is what opens a link with the left
    // button.
    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        PressAt(m_about->m_linkWeb, QPoint(2, 2), button);
        ReleaseAt(m_about->m_linkWeb, QPoint(2, 2), button);
    }
    QVERIFY(m_opener.urls.isEmpty());
}

void AboutBoxTest::laterTextsDoNotChangeTheTarget()
{
    CLinkLabel& web = m_about->m_linkWeb;
    // Changes only the text on display. The release below must still open the address the label
    // had when the box was made.
    web.setText(QStringLiteral("https://elsewhere.example.com"));
    QCOMPARE(web.text(), QStringLiteral("https://elsewhere.example.com"));
    PressAt(web, QPoint(2, 2));
    ReleaseAt(web, QPoint(2, 2));
    QCOMPARE(m_opener.urls, QList<QUrl>{QUrl(QString::fromUtf8(kMakerWebAddress))});
    // Were the text read again here, the target would become the replaced address.
    web.Attach();  // attaching happens once
    QCOMPARE(web.Target(), std::string(kMakerWebAddress));
}

void AboutBoxTest::targetUrls_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QUrl>("url");
    QTest::newRow("web address") << QByteArray("https://pelkin.example.org/a?b=c#d") << QUrl("https://pelkin.example.org/a?b=c#d");
    QTest::newRow("mail link") << QByteArray("mailto:me@example.org") << QUrl("mailto:me@example.org");
    QTest::newRow("bare e-mail address") << QByteArray("me.too@example.org") << QUrl("mailto:me.too@example.org");
    QTest::newRow("web address without scheme") << QByteArray("www.example.org") << QUrl("http://www.example.org");
    QTest::newRow("local folder") << QByteArray("/usr/share") << QUrl("file:///usr/share");
    // The space and the semicolon must stay inside one URL. Tolerant mode lets the expected URL
    // accept the space.
    QTest::newRow("shell characters stay text") << QByteArray("https://x.example/;rm -rf ~") << QUrl("https://x.example/;rm -rf ~", QUrl::TolerantMode);
}

void AboutBoxTest::targetUrls()
{
    QFETCH(QByteArray, target);
    QFETCH(QUrl, url);
    QCOMPARE(CLinkLabel::TargetUrl(target.toStdString()), url);
}

void AboutBoxTest::linksAreLinksToAScreenReader()
{
    for (CLinkLabel* link : {&m_about->m_linkWeb, &m_about->m_linkMail}) {
        // Qt keeps the interface in a cache and owns it, so it is not deleted here.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(link);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::Link);
        QCOMPARE(accessible->text(QAccessible::Name), link->text());
        QAccessibleActionInterface* actions = accessible->actionInterface();
        QVERIFY(actions);
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        // A screen reader activates a link this way, without a mouse event. The URLs pile up over
        // both rounds and are compared below, web first.
        actions->doAction(QAccessibleActionInterface::pressAction());
    }
    const QList<QUrl> expected{CLinkLabel::TargetUrl(kMakerWebAddress), CLinkLabel::TargetUrl(kMakerMailAddress)};
    QCOMPARE(m_opener.urls, expected);
    QVERIFY(m_about->isVisible());
}

// The focus's round by Tab, from OK where the box starts: the web link, the mail
// link, then OK again; Shift+Tab goes back.
void AboutBoxTest::tabReachesEachLinkAndOk()
{
    CAboutBox& about = *m_about;
    about.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&about));
    QWidget* ok = about.GetDlgItem(IDOK);
    // The first Tab of the loop has to start from OK for the expected order to hold.
    QVERIFY(test::FocusOn(*ok));
    // The web link stands here twice: the last step shows that the round closes, and leaves the
    // focus one step after OK for Shift+Tab.
    const QList<QWidget*> round{&about.m_linkWeb, &about.m_linkMail, ok, &about.m_linkWeb};
    for (QWidget* next : round) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), next);
    }
    // Qt reports Shift+Tab as a key of its own, Key_Backtab, with the Shift modifier still set.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QTRY_COMPARE(QApplication::focusWidget(), ok);
    // A click opens a link and leaves the focus where it was.
    QTest::mouseClick(&about.m_linkMail, Qt::LeftButton, {}, about.m_linkMail.rect().center());
    QCOMPARE(QApplication::focusWidget(), ok);
}

// A frame in the link's colour around its text while it has the focus, none without.
void AboutBoxTest::focusedLinkShowsAFocusMarker()
{
    CAboutBox& about = *m_about;
    about.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&about));
    for (CLinkLabel* link : {&about.m_linkWeb, &about.m_linkMail}) {
        // OK takes the focus first, so the first image surely shows the link without its marker.
        QVERIFY(test::FocusOn(*about.GetDlgItem(IDOK)));
        const QImage unfocused = link->grab().toImage();
        QVERIFY(test::FocusOn(*link));
        const QImage focused = link->grab().toImage();
        const QRect marker = link->FocusMarkerRect();
        QVERIFY(marker.isValid());
        int markedEdgePixels = 0;
        int edgePixels = 0;
        for (int x = marker.left(); x <= marker.right(); ++x) {
            for (int y : {marker.top(), marker.bottom()}) {
                ++edgePixels;
                markedEdgePixels += focused.pixelColor(x, y).rgb() == kBlue.rgb() ? 1 : 0;
                // Without the focus the top edge must hold no blue. On the bottom edge the
                // condition is true whatever the pixel, so blue is accepted there.
                QVERIFY(unfocused.pixelColor(x, y).rgb() != kBlue.rgb() || y != marker.top());
            }
        }
        // A dotted line has gaps, so a third of the pixels is enough: a frame 90 pixels wide gives
        // 180 edge pixels, of which at least 60 must be blue.
        QVERIFY2(markedEdgePixels * 3 >= edgePixels, "a dotted frame in the link colour along the text");
        QVERIFY(focused != unfocused);
    }
}

void AboutBoxTest::enterOrSpaceOnAFocusedLinkOpensIt_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("Enter") << int(Qt::Key_Return) << Qt::KeyboardModifiers();
    // Qt has separate key codes for the two Enter keys, and the one on the keypad also carries a
    // modifier, so it needs a row of its own.
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier);
    QTest::newRow("Space") << int(Qt::Key_Space) << Qt::KeyboardModifiers();
}

void AboutBoxTest::enterOrSpaceOnAFocusedLinkOpensIt()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    CAboutBox& about = *m_about;
    about.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&about));
    for (CLinkLabel* link : {&about.m_linkWeb, &about.m_linkMail}) {
        QVERIFY(test::FocusOn(*link));
        QTest::keyClick(link, Qt::Key(key), modifiers);
    }
    const QList<QUrl> expected{CLinkLabel::TargetUrl(kMakerWebAddress), CLinkLabel::TargetUrl(kMakerMailAddress)};
    QCOMPARE(m_opener.urls, expected);  // as a release over each link hands it over
    // The key acted on the link and not on the default button, which would have closed the box.
    QVERIFY(about.isVisible());
    auto* ok = qobject_cast<QPushButton*>(about.GetDlgItem(IDOK));
    QVERIFY(ok->isDefault());
}

// With the focus on a link, OK is still the default button and Escape still ends the box.
void AboutBoxTest::okStaysTheDefaultAndEscapeClosesFromALink()
{
    // A separate box, because DoModal() has to run it from start to end; the one from init() stays
    // open without being modal.
    CAboutBox about;
    bool wasDefault = false;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<CAboutBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        box->activateWindow();
        // The wait keeps handling events inside the modal loop. If the box does not become active
        // or the link gets no focus, wasDefault stays false and the test fails after the box is
        // ended below.
        if (QTest::qWaitForWindowActive(box) && test::FocusOn(box->m_linkMail)) {
            wasDefault = qobject_cast<QPushButton*>(box->GetDlgItem(IDOK))->isDefault();
            QTest::keyClick(&box->m_linkMail, Qt::Key_Escape);
        }
        if (box->isVisible())
            box->done(-2);
    });
    QCOMPARE(about.DoModal(), int(QDialog::Rejected));
    QVERIFY(wasDefault);
    QVERIFY(m_opener.urls.isEmpty());
}

// Where the window manager leaves Alt+Space to the box, the focused OK button must
// not take it for Space; Space alone still presses it.
void AboutBoxTest::altSpaceLeavesOkAlone()
{
    auto* ok = qobject_cast<QPushButton*>(m_about->GetDlgItem(IDOK));
    test::PressAltSpaceOn(*ok);
    // Pressing OK would have closed the box, so being visible shows that the key combination
    // pressed nothing.
    QVERIFY(m_about->isVisible());
    QTest::keyClick(ok, Qt::Key_Space);
    QVERIFY(!m_about->isVisible());
    // Closing only hides this box; the object lives until cleanup(), so its result can still be
    // read.
    QCOMPARE(m_about->result(), int(QDialog::Accepted));
}

// Supplies main() with the application object. The include after it brings in the meta-object
// code, which a Q_OBJECT class defined in a .cpp file needs.
QTEST_MAIN(AboutBoxTest)
#include "AboutBoxTest.moc"
