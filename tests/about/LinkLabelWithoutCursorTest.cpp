#include <QApplication>
#include <QFile>
#include <QTest>
#include <QWindow>

#include "ui/about/CAboutBox.h"
#include "ui/about/CLinkLabel.h"

using namespace pelkin;

// Takes the program's pictures away, as if the cursor resource could not be loaded.
static void RemoveProgramImages()
{
    Q_CLEANUP_RESOURCE(pelkin_images);
}

// Without the cursor resource the labels leave the pointer's shape alone.
class LinkLabelWithoutCursorTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        RemoveProgramImages();
        QVERIFY(!QFile::exists(QStringLiteral(":/pelkin/cursor/130")));
    }

    void pointerKeepsItsShape()
    {
        CAboutBox about;
        QVERIFY(about.Create());
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        CLinkLabel& web = about.m_linkWeb;
        QVERIFY(!web.HasHandCursor());
        QVERIFY(!web.OnSetCursor());
        QTest::mouseMove(about.windowHandle(), web.mapTo(&about, QPoint(3, 3)));
        QVERIFY(web.IsHovering());
        QVERIFY(!web.testAttribute(Qt::WA_SetCursor));
        QCOMPARE(web.cursor().shape(), Qt::ArrowCursor);
    }
};

QTEST_MAIN(LinkLabelWithoutCursorTest)
#include "LinkLabelWithoutCursorTest.moc"
