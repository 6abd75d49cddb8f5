/*
 * Checks how CAnchorDialog rearranges its controls when the client area changes size, and how it
 * handles the grip in the bottom-right corner. A test builds a TestDialog, whose OnInitDialog puts
 * the controls on known rectangles at 400 x 300 and then registers anchors through a hook. The
 * usual path is Create(), ShowAndWait(), resize() and a comparison of rectangles. Qt sends a
 * visible widget its resize event from within resize(), so the comparison can follow at once,
 * while a hidden dialog needs OnSize called by hand. EventRecorder adds the order of move, resize
 * and paint events where the final rectangles alone would not show it.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QTreeView>

#include <functional>
#include <vector>

#include "ui/dialog/CAnchorDialog.h"

using namespace pelkin;

// Lets an AnchorPoint be held in a QVariant, so it can be a column of test data. The macro has to
// stand at global scope, hence the qualified name.
Q_DECLARE_METATYPE(pelkin::AnchorPoint)

namespace {

// RegisterAll leaves ID_CHECK out. Single tests register it themselves, and elsewhere it stands
// for a control that must stay where it is.
enum ControlId {
    ID_BUTTON = 10,       // top right, keeps its size
    ID_FIND_EDIT = 11,    // stretches with the right edge
    ID_TREE = 12,         // grows both ways
    ID_LABEL = 13,        // middle centre to bottom centre
    ID_BOTTOM_EDIT = 14,  // bottom left, keeps its size
    ID_GROUP = 15,        // top centre to bottom centre
    ID_LIST_BOX = 16,     // left corner at -50 %: negative products
    ID_CHECK = 17,        // never registered
};

constexpr std::uint32_t kResizable = STYLE_RESIZABLE | STYLE_SYSTEM_MENU | STYLE_MINIMIZE_BUTTON | STYLE_MAXIMIZE_BUTTON;

// The 10 x 10 extents are placeholders: TestDialog::OnInitDialog sets the real rectangles from
// kPlacements and kCheckRect before the base class initialises. A control added to kPlacements
// needs an entry here too, or GetDlgItem has nothing to find.
const ControlTemplate kControls[] = {
    {ID_BUTTON, ControlKind::PushButton, "&Go", 0, 0, 10, 10, 0},
    {ID_FIND_EDIT, ControlKind::Edit, "", 0, 0, 10, 10, 0},
    {ID_TREE, ControlKind::ListView, "", 0, 0, 10, 10, 0},
    {ID_LABEL, ControlKind::Static, "Label", 0, 0, 10, 10, 0},
    {ID_BOTTOM_EDIT, ControlKind::Edit, "", 0, 0, 10, 10, 0},
    {ID_GROUP, ControlKind::GroupBox, "Group", 0, 0, 10, 10, 0},
    {ID_LIST_BOX, ControlKind::ListBox, "", 0, 0, 10, 10, 0},
    {ID_CHECK, ControlKind::CheckBox, "Check", 0, 0, 10, 10, 0},
};

const DialogTemplate kTemplate{9001, "Anchors", 0, 0, 200, 150, kResizable, 0, kControls, {}};

// Both extents are even, so the 50 % anchors start at exactly 200 and 150 with no remainder. The
// expected rectangles in the tests are worked out from this size, so changing it means
// recalculating them.
constexpr QSize kStartSize(400, 300);

// One control's start rectangle together with its two anchors. An anchor is a percentage of the
// client width and height; the corner moves by the difference between that share at the new size
// and at the start size.
struct Placement {
    int id;
    QRect rect;  // at the start size
    AnchorPoint topLeft;
    // ANCHOR_NONE means this corner follows the top-left one, which keeps the size.
    AnchorPoint bottomRight;
};

// The order matters. The lists in arrangement_data are matched to it by index, and
// destroyedControlIsSkipped expects the tree view to be the third record.
const Placement kPlacements[] = {
    {ID_BUTTON, QRect(330, 10, 60, 24), ANCHOR_TOP_RIGHT, ANCHOR_NONE},
    {ID_FIND_EDIT, QRect(80, 10, 240, 20), ANCHOR_TOP_LEFT, ANCHOR_TOP_RIGHT},
    {ID_TREE, QRect(0, 100, 400, 180), ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT},
    {ID_LABEL, QRect(150, 140, 100, 20), ANCHOR_MIDDLE_CENTER, ANCHOR_BOTTOM_CENTER},
    {ID_BOTTOM_EDIT, QRect(10, 270, 100, 20), ANCHOR_BOTTOM_LEFT, ANCHOR_NONE},
    {ID_GROUP, QRect(120, 40, 160, 50), ANCHOR_TOP_CENTER, ANCHOR_BOTTOM_CENTER},
    {ID_LIST_BOX, QRect(50, 60, 30, 30), AnchorPoint{-50, 0}, AnchorPoint{50, 100}},
};

constexpr QRect kCheckRect(200, 10, 80, 20);

// An anchored dialog on the test template with its handlers opened up. Before
// the base initialisation it puts every control on its start rectangle and the
// client area at the start size; the hooks run before and after the base's.
class TestDialog : public CAnchorDialog {
public:
    using Hook = std::function<void(TestDialog&)>;

    // Only stores the hooks; they run later, from OnInitDialog. Passing an afterInit replaces
    // RegisterAll, so such a test starts with no anchors unless its hook registers them.
    explicit TestDialog(Hook afterInit = RegisterAll, Hook beforeInit = {}, bool capMinTrack = true)
        : CAnchorDialog(kTemplate), m_afterInit(std::move(afterInit)), m_beforeInit(std::move(beforeInit))
    {
        // Set before Create(), so the choice is in place when the base class initialises. With
        // false the dialog can shrink below its start size.
        m_bCapMinTrack = capMinTrack;
    }

    // Static, so that it converts to a Hook and can serve as the default argument. Records are
    // added in the order of kPlacements.
    static void RegisterAll(TestDialog& dialog)
    {
        for (const Placement& p : kPlacements)
            dialog.AnchorControl(p.id, p.topLeft, p.bottomRight);
    }

    using CAnchorDialog::AnchorControl;
    using CAnchorDialog::CalcGripBox;
    using CAnchorDialog::SizeLimits;
    using CAnchorDialog::OnGetMinMaxInfo;
    using CAnchorDialog::OnNcHitTest;
    using CAnchorDialog::OnSize;

    // A reference to the live vector: registering another control may reallocate it, so take
    // references to records only after the last registration.
    const std::vector<AnchorLayout>& Anchors() const { return m_arrAnchors; }
    QRect GripBox() const { return m_rcGripBox; }
    QSize GripSize() const { return m_sizeGripBox; }
    bool LayoutReady() const { return m_bLayoutReady; }
    // The id must belong to a control that still exists, because the pointer is used without a
    // check.
    QRect Rect(int id) const { return GetDlgItem(id)->geometry(); }

protected:
    // Puts the controls and the client area in their start state before the base class runs, then
    // hands over to the hook that registers the anchors. Registration records a control's current
    // rectangle, so the geometry has to be set first.
    bool OnInitDialog() override
    {
        for (const Placement& p : kPlacements)
            GetDlgItem(p.id)->setGeometry(p.rect);
        GetDlgItem(ID_CHECK)->setGeometry(kCheckRect);
        resize(kStartSize);
        // Calling an empty std::function throws, so both hooks are tested first; the default
        // beforeInit is empty.
        if (m_beforeInit)
            m_beforeInit(*this);
        // The base class takes the client size it finds here as the smallest size. If the hook
        // above has grown the dialog to 500 x 400, that becomes the minimum instead of 400 x 300.
        CAnchorDialog::OnInitDialog();
        if (m_afterInit)
            m_afterInit(*this);
        return true;
    }

private:
    Hook m_afterInit;
    Hook m_beforeInit;
};

// Records the order of geometry and paint events of the watched widgets, and
// whether the dialog was painting while they moved.
class EventRecorder : public QObject {
public:
    // The object pointer serves only for comparing identity. The flag is sampled when the event
    // arrives, since the dialog turns its updates off only for the duration of a size change.
    struct Entry {
        QObject* object;
        QEvent::Type type;
        bool dialogUpdatesEnabled;
    };

    // Keeps a reference to the dialog, so the recorder has to be destroyed before it; the tests
    // declare it after the dialog.
    explicit EventRecorder(QWidget& dialog) : m_dialog(dialog) {}

    // Start watching once the dialog is shown: Qt holds back move and resize events of hidden
    // widgets and delivers them on showing, which would add entries.
    void Watch(QWidget* widget) { widget->installEventFilter(this); }
    const std::vector<Entry>& Entries() const { return m_entries; }
    void Clear() { m_entries.clear(); }

    int Count(QObject* object, QEvent::Type type) const
    {
        // The comparisons bind tighter than && and that tighter than +=, so a matching entry adds
        // 1 and another adds 0.
        int n = 0;
        for (const Entry& e : m_entries)
            n += e.object == object && e.type == type;
        return n;
    }

protected:
    // Runs before the watched widget handles the event, and returns false so that the widget still
    // receives it. Returning true would swallow paints and size changes and alter what is being
    // measured.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Paint)
            m_entries.push_back(Entry{watched, type, m_dialog.updatesEnabled()});
        return false;
    }

private:
    QWidget& m_dialog;
    std::vector<Entry> m_entries;
};

// Returns void because a failing QVERIFY expands to a plain return. Showing matters for the tests
// that rely on resize(): only a visible dialog gets its resize event straight away.
void ShowAndWait(QWidget& dialog)
{
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
}

// The client point (x, y) in screen coordinates.
QPoint Screen(const QWidget& dialog, int x, int y)
{
    return dialog.mapToGlobal(QPoint(x, y));
}

// Counts the pixels in the area that differ from the background. QRect::right() and bottom() name
// the last pixel inside, hence <= in both loops. The area must lie within the image.
int CountDifferentPixels(const QImage& image, const QRect& area, QRgb background)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += image.pixel(x, y) != background;
    return n;
}

}  // namespace

// A test builds its own dialog, so no state passes from one to the next. A slot ending in _data
// fills the table for the test of the same name, which then runs once per row; column names there
// must match the names given to QFETCH.
class AnchorDialogTest : public QObject {
    Q_OBJECT

private slots:
    void namedAnchorsFollowTheirPlaces_data();
    void namedAnchorsFollowTheirPlaces();
    void arrangement_data();
    void arrangement();
    void registrationSizeRestoresRectangles_data();
    void registrationSizeRestoresRectangles();
    void anchorNoneKeepsSize();
    void minimumSizeHolds();
    void gripDragResizesFromBottomRight();
    void gripBoxFollowsClientArea();
    void hitTest_data();
    void hitTest();
    void hitTestIgnoresNegativeClientCoordinates();
    void hitTestAnswersWhileMaximised();
    void gripPaintedExceptWhileMaximised();
    void gripShowsDiagonalCursor();
    void nothingMovesBeforeInitialisation();
    void sizeTypes_data();
    void sizeTypes();
    void minimiseAndRestoreKeepRectangles();
    void maximiseArrangesAgainstScreen();
    void classRules_data();
    void classRules();
    void groupBoxKeepsClipping();
    void listBoxScrollRule_data();
    void listBoxScrollRule();
    void listBoxDecisionStandsWhenUnmoved();
    void oneBatchPerSizeChange();
    void onlyWhatChangedIsApplied();
    void repaintedLabelPaintsAtOnce();
    void destroyedControlIsSkipped();
};

void AnchorDialogTest::namedAnchorsFollowTheirPlaces_data()
{
    QTest::addColumn<AnchorPoint>("topLeft");
    QTest::addColumn<AnchorPoint>("bottomRight");
    QTest::addColumn<QRect>("expected");  // after growing the client area by 200 x 200

    // Both corners on one anchor: the control keeps its size and moves by the
    // anchor's share of the growth.
    const struct {
        const char* name;
        AnchorPoint anchor;
        QPoint move;
    } places[] = {
        {"top left", ANCHOR_TOP_LEFT, {0, 0}},
        {"top center", ANCHOR_TOP_CENTER, {100, 0}},
        {"top right", ANCHOR_TOP_RIGHT, {200, 0}},
        {"middle left", ANCHOR_MIDDLE_LEFT, {0, 100}},
        {"middle center", ANCHOR_MIDDLE_CENTER, {100, 100}},
        {"middle right", ANCHOR_MIDDLE_RIGHT, {200, 100}},
        {"bottom left", ANCHOR_BOTTOM_LEFT, {0, 200}},
        {"bottom center", ANCHOR_BOTTOM_CENTER, {100, 200}},
        {"bottom right", ANCHOR_BOTTOM_RIGHT, {200, 200}},
    };
    // Middle centre as an example: the width share goes from 400 * 50 / 100 = 200 to 600 * 50 /
    // 100 = 300 and the height share from 150 to 250, so the control moves by (100, 100).
    for (const auto& place : places)
        QTest::newRow(place.name) << place.anchor << place.anchor << kCheckRect.translated(place.move);
    // ANCHOR_NONE only when both components match: one -1 is a place left of or
    // above the client area, and that corner moves away from the growth.
    QTest::newRow("-1, 0 is a place") << ANCHOR_TOP_LEFT << AnchorPoint{-1, 0}
                                      << kCheckRect.adjusted(0, 0, -2, 0);
    // Growing from 300 to 500 takes -1 % from -3 to -5, so the bottom edge rises by 2 while the
    // top stays. In the row before, the width share goes from -4 to -6 and the right edge moves 2
    // to the left.
    QTest::newRow("0, -1 is a place") << ANCHOR_TOP_LEFT << AnchorPoint{0, -1}
                                      << kCheckRect.adjusted(0, 0, 0, -2);
    // The top-left corner moves by the full growth, 600 - 400 and 500 - 300, and the other corner
    // goes along.
    QTest::newRow("ANCHOR_NONE keeps the size") << ANCHOR_BOTTOM_RIGHT << ANCHOR_NONE
                                                << kCheckRect.translated(200, 200);
}

void AnchorDialogTest::namedAnchorsFollowTheirPlaces()
{
    QFETCH(AnchorPoint, topLeft);
    QFETCH(AnchorPoint, bottomRight);
    QFETCH(QRect, expected);

    // Only the check box is registered here. The lambda may capture the locals by reference
    // because it runs inside Create(), while they are alive.
    TestDialog dialog([&](TestDialog& d) { d.AnchorControl(ID_CHECK, topLeft, bottomRight); });
    QVERIFY(dialog.Create());
    ShowAndWait(dialog);
    dialog.resize(kStartSize + QSize(200, 200));
    QCOMPARE(dialog.Rect(ID_CHECK), expected);
}

void AnchorDialogTest::arrangement_data()
{
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QList<QRect>>("expected");  // in the order of kPlacements

    // With no growth the shares at the new and the old size are equal, so the start rectangles
    // must come back unchanged.
    QTest::newRow("start size") << QSize(400, 300)
                                << QList<QRect>{QRect(330, 10, 60, 24),  QRect(80, 10, 240, 20),
                                                QRect(0, 100, 400, 180), QRect(150, 140, 100, 20),
                                                QRect(10, 270, 100, 20), QRect(120, 40, 160, 50),
                                                QRect(50, 60, 30, 30)};
    // 401 * 50 / 100 = 200: the half-way corners stay put.
    QTest::newRow("401x301") << QSize(401, 301)
                             << QList<QRect>{QRect(331, 10, 60, 24),  QRect(80, 10, 241, 20),
                                             QRect(0, 100, 401, 181), QRect(150, 140, 100, 21),
                                             QRect(10, 271, 100, 20), QRect(120, 40, 160, 51),
                                             QRect(50, 60, 30, 31)};
    // 402 * 50 / 100 = 201: they move by one pixel.
    QTest::newRow("402x302") << QSize(402, 302)
                             << QList<QRect>{QRect(332, 10, 60, 24),  QRect(80, 10, 242, 20),
                                             QRect(0, 100, 402, 182), QRect(151, 141, 100, 21),
                                             QRect(10, 272, 100, 20), QRect(121, 40, 160, 52),
                                             QRect(49, 60, 32, 32)};
    // -50 * 403 / 100 truncates to -201, not down to -202.
    QTest::newRow("403x303") << QSize(403, 303)
                             << QList<QRect>{QRect(333, 10, 60, 24),  QRect(80, 10, 243, 20),
                                             QRect(0, 100, 403, 183), QRect(151, 141, 100, 22),
                                             QRect(10, 273, 100, 20), QRect(121, 40, 160, 53),
                                             QRect(49, 60, 32, 33)};
    // The list box shows both signs: its left share goes from -200 to -50 * 555 / 100 = -277, so x
    // becomes 50 - 77 = -27. Its right edge moves from 80 to 80 + 77 = 157, which gives a width of
    // 184.
    QTest::newRow("555x444") << QSize(555, 444)
                             << QList<QRect>{QRect(485, 10, 60, 24),  QRect(80, 10, 395, 20),
                                             QRect(0, 100, 555, 324), QRect(227, 212, 100, 92),
                                             QRect(10, 414, 100, 20), QRect(197, 40, 160, 194),
                                             QRect(-27, 60, 184, 174)};
    // An odd height with a large growth. The label's top moves by 701 * 50 / 100 - 150 = 200 to
    // 340 and its bottom by 401 to 561, so its height is 221.
    QTest::newRow("1000x701") << QSize(1000, 701)
                              << QList<QRect>{QRect(930, 10, 60, 24),  QRect(80, 10, 840, 20),
                                              QRect(0, 100, 1000, 581), QRect(450, 340, 100, 221),
                                              QRect(10, 671, 100, 20), QRect(420, 40, 160, 451),
                                              QRect(-250, 60, 630, 431)};
}

void AnchorDialogTest::arrangement()
{
    QFETCH(QSize, client);
    QFETCH(QList<QRect>, expected);

    TestDialog dialog;
    QVERIFY(dialog.Create());
    ShowAndWait(dialog);
    dialog.resize(client);
    // Makes sure the requested size was really taken. A size limited by the window system would
    // otherwise show up as wrong rectangles.
    QCOMPARE(dialog.size(), client);

    // Pairs the expected rectangles with the placements by index, so both lists need the same
    // order and length.
    for (std::size_t i = 0; i < std::size(kPlacements); ++i)
        QCOMPARE(dialog.Rect(kPlacements[i].id), expected[int(i)]);
    // Not registered, so no size may move it.
    QCOMPARE(dialog.Rect(ID_CHECK), kCheckRect);
}

// Size sequences for the way back to the start. Small odd steps lose a half pixel at the 50 %
// anchors: 401 * 50 / 100 is 200, the same as for 400. An error carried from one step to the next
// would leave a control off its start rectangle.
void AnchorDialogTest::registrationSizeRestoresRectangles_data()
{
    QTest::addColumn<QList<QSize>>("sizes");
    QTest::newRow("one pixel at a time") << QList<QSize>{{401, 300}, {402, 301}, {403, 303}, {401, 302}};
    QTest::newRow("large and odd") << QList<QSize>{{999, 777}, {401, 301}, {733, 509}, {1201, 301}};
    // The lambda is called on the spot, because the row needs a finished list as one expression.
    QTest::newRow("many steps") << [] {
        QList<QSize> sizes;
        // Jumps up and down in a repeatable way: i = 1 gives 437 x 353, i = 9 gives 432 x 355. The
        // remainders keep the width within 400 to 700 and the height within 300 to 510, so the
        // minimum size does not interfere.
        for (int i = 1; i <= 60; ++i)
            sizes.append(QSize(400 + (i * 37) % 301, 300 + (i * 53) % 211));
        return sizes;
    }();
}

void AnchorDialogTest::registrationSizeRestoresRectangles()
{
    QFETCH(QList<QSize>, sizes);

    TestDialog dialog;
    QVERIFY(dialog.Create());
    ShowAndWait(dialog);
    for (const QSize& size : sizes)
        dialog.resize(size);
    // Back to the size at registration, where the shares cancel out whatever sizes came before.
    dialog.resize(kStartSize);

    for (const Placement& p : kPlacements)
        QCOMPARE(dialog.Rect(p.id), p.rect);
}

void AnchorDialogTest::anchorNoneKeepsSize()
{
    TestDialog dialog;
    QVERIFY(dialog.Create());
    ShowAndWait(dialog);
    // Nine widths, 400 to 456, times five heights, 300 to 344, give 45 sizes with odd and even
    // values in both directions.
    for (int w = 400; w < 460; w += 7) {
        for (int h = 300; h < 350; h += 11) {
            dialog.resize(w, h);
            QCOMPARE(dialog.Rect(ID_BUTTON).size(), QSize(60, 24));
            // At 100 % nothing is rounded, so the control follows the edge pixel by pixel: at a
            // width of 407 it stands at x = 337.
            QCOMPARE(dialog.Rect(ID_BUTTON).topLeft(), QPoint(330 + w - 400, 10));
            QCOMPARE(dialog.Rect(ID_BOTTOM_EDIT).size(), QSize(100, 20));
            QCOMPARE(dialog.Rect(ID_BOTTOM_EDIT).topLeft(), QPoint(10, 270 + h - 300));
        }
    }
}

void AnchorDialogTest::minimumSizeHolds()
{
    TestDialog dialog;
    QVERIFY(dialog.Create());
    ShowAndWait(dialog);
    // The limit is set on the widget itself, so Qt applies it to resize() calls as well as to
    // dragging.
    QCOMPARE(dialog.minimumSize(), kStartSize);
    // QWIDGETSIZE_MAX is Qt's value for having no upper limit.
    QCOMPARE(dialog.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));

    dialog.resize(100, 100);
    QCOMPARE(dialog.size(), kStartSize);
    // Width and height are limited separately: 399 is raised to 400 while 2000 is kept.
    dialog.resize(399, 2000);
    QCOMPARE(dialog.size(), QSize(400, 2000));
    dialog.resize(3000, 299);
    QCOMPARE(dialog.size(), QSize(3000, 300));
}

void AnchorDialogTest::gripDragResizesFromBottomRight()
{
    TestDialog dialog;
    QVERIFY(dialog.Create());
    ShowAndWait(dialog);
    // Five pixels in from the bottom-right edges of the 400 x 300 client area, which is inside the
    // grip.
    const QPoint grip(395, 295);

    QTest::mousePress(&dialog, Qt::LeftButton, {}, grip);
    QTest::mouseMove(&dialog, grip + QPoint(30, 20));
    QTest::mouseRelease(&dialog, Qt::LeftButton, {}, grip + QPoint(30, 20));
    // The drag distance is added to the size: 400 + 30 and 300 + 20. The button, anchored to the
    // right, moves by 30 to x = 360.
    QCOMPARE(dialog.size(), QSize(430, 320));
    QCOMPARE(dialog.Rect(ID_BUTTON), QRect(360, 10, 60, 24));

    // Dragging inwards stops at the smallest size.
    const QPoint grip2(425, 315);
    QTest::mousePress(&dialog, Qt::LeftButton, {}, grip2);
    // Would give 230 x 120, so the minimum size has to step in for both directions.
    QTest::mouseMove(&dialog, grip2 - QPoint(200, 200));
    QTest::mouseRelease(&dialog, Qt::LeftButton, {}, grip2 - QPoint(200, 200));
    QCOMPARE(dialog.size(), kStartSize);

    // A press outside the grip resizes nothing.
    QTest::mousePress(&dialog, Qt::LeftButton, {}, QPoint(300, 295));
    QTest::mouseMove(&dialog, QPoint(350, 299));
    QTest::mouseRelease(&dialog, Qt::LeftButton, {}, QPoint(350, 299));
    QCOMPARE(dialog.size(), kStartSize);
}

void AnchorDialogTest::gripBoxFollowsClientArea()
{
    TestDialog dialog;
    QVERIFY(dialog.Create());
    const int extent = dialog.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &dialog);
    QVERIFY(extent > 0);
    // Checked before the dialog is shown: the grip is already measured and placed during Create().
    // Its side is the style's scroll bar extent, so the tests calculate with that value instead of
    // a fixed number.
    QCOMPARE(dialog.GripSize(), QSize(extent, extent));
    QCOMPARE(dialog.GripBox(), QRect(400 - extent, 300 - extent, extent, extent));

    ShowAndWait(dialog);
    // The square keeps its size and stays in the corner: an extent of 16 would put it at (501,
    // 317).
    dialog.resize(517, 333);
    QCOMPARE(dialog.GripBox(), QRect(517 - extent, 333 - extent, extent, extent));
}

namespace {

// Places for the hit rule, around the grip square of a client area.
enum class Spot { LastPixel, GripTopLeft, LeftOfGrip, AboveGrip, RightOfClient, BelowClient, FarInside };

// Works out a client point from the actual size and grip extent, so the table rows hold for any
// style. At 480 x 360 and an extent of 16 the grip starts at (464, 344) and LeftOfGrip is (463,
// 359).
QPoint SpotPoint(Spot spot, QSize client, int extent)
{
    const int r = client.width();  // one past the last pixel
    const int b = client.height();
    switch (spot) {
    case Spot::LastPixel:
        return QPoint(r - 1, b - 1);
    case Spot::GripTopLeft:
        return QPoint(r - extent, b - extent);
    case Spot::LeftOfGrip:
        return QPoint(r - extent - 1, b - 1);
    case Spot::AboveGrip:
        return QPoint(r - 1, b - extent - 1);
    case Spot::RightOfClient:
        return QPoint(r, b - 1);
    case Spot::BelowClient:
        return QPoint(r - 1, b);
    case Spot::FarInside:
        return QPoint(r / 4, b / 4);
    }
    // Reached only for a value outside the enumeration.
    return QPoint();
}

}  // namespace

void AnchorDialogTest::hitTest_data()
{
    QTest::addColumn<Spot>("spot");
    QTest::addColumn<int>("expected");

    // The grip includes its first and last pixel. The next pixel inwards belongs to the client
    // area, and the pixel at x = width or y = height is already outside.
    QTest::newRow("last pixel") << Spot::LastPixel << HIT_BOTTOM_RIGHT_CORNER;
    QTest::newRow("grip's top-left pixel") << Spot::GripTopLeft << HIT_BOTTOM_RIGHT_CORNER;
    QTest::newRow("left of the grip") << Spot::LeftOfGrip << HIT_CLIENT;
    QTest::newRow("above the grip") << Spot::AboveGrip << HIT_CLIENT;
    QTest::newRow("right of the client area") << Spot::RightOfClient << HIT_OUTSIDE;
    QTest::newRow("below the client area") << Spot::BelowClient << HIT_OUTSIDE;
    QTest::newRow("far inside") << Spot::FarInside << HIT_CLIENT;
}

void AnchorDialogTest::hitTest()
{
    QFETCH(Spot, spot);
    QFETCH(int, expected);

    TestDialog dialog;
    QVERIFY(dialog.Create());
    ShowAndWait(dialog);
    dialog.resize(480, 360);
    // Taken from the dialog after the resize, so the point fits the current grip. OnNcHitTest
    // expects screen coordinates, hence the conversion below.
    const QPoint p = SpotPoint(spot, dialog.size(), dialog.GripSize().width());
    QCOMPARE(dialog.OnNcHitTest(Screen(dialog, p.x(), p.y())), expected);
}

void AnchorDialogTest::hitTestIgnoresNegativeClientCoordinates()
{
    // Without the minimum size the client area can be smaller than the grip.
    TestDialog dialog(TestDialog::RegisterAll, {}, false);
    QVERIFY(dialog.Create());
    const int extent = dialog.GripSize().width();
    // Half the extent makes the grip reach past the top-left corner: with 16 the client area is 8
    // x 8 and the grip starts at (-8, -8).
    const int side = extent / 2;
    dialog.resize(side, side);
    // The dialog is hidden and gets no resize event, so the grip has to be placed by hand.
    dialog.CalcGripBox();
    QCOMPARE(dialog.GripBox(), QRect(side - extent, side - extent, extent, extent));

    QCOMPARE(dialog.OnNcHitTest(Screen(dialog, 1, 1)), HIT_BOTTOM_RIGHT_CORNER);
    QCOMPARE(dialog.OnNcHitTest(Screen(dialog, 0, 0)), HIT_BOTTOM_RIGHT_CORNER);
    // The points from here on lie inside the grip rectangle but left of or above the client area.
    // A plain rectangle test would accept them, so the sign of the coordinates has to be checked
    // as well.
    QVERIFY(dialog.OnNcHitTest(Screen(dialog, -1, 1)) != HIT_BOTTOM_RIGHT_CORNER);
    QVERIFY(dialog.OnNcHitTest(Screen(dialog, 1, -1)) != HIT_BOTTOM_RIGHT_CORNER);
    QVERIFY(dialog.OnNcHitTest(Screen(dialog, side - extent, side - extent)) != HIT_BOTTOM_RIGHT_CORNER);
}

// The corner still answers as a grip while maximised, although gripPaintedExceptWhileMaximised
// shows that it is not drawn then. Painting and hit testing follow different conditions.
void AnchorDialogTest::hitTestAnswersWhileMaximised()
{
    TestDialog dialog;
    QVERIFY(dialog.Create());
    ShowAndWait(dialog);
    dialog.showMaximized();
    // The state and the new size may arrive at different moments, so the wait covers both.
    QTRY_VERIFY(dialog.isMaximized() && dialog.width() > 400);
    QCOMPARE(dialog.OnNcHitTest(Screen(dialog, dialog.width() - 1, dialog.height() - 1)), HIT_BOTTOM_RIGHT_CORNER);
}

void AnchorDialogTest::gripPaintedExceptWhileMaximised()
{
    TestDialog dialog;
    QVERIFY(dialog.Create());
    ShowAndWait(dialog);

    QImage image = dialog.grab().toImage();
    // A bare spot: the tree view ends at y = 279 and the grip begins further right.
    const QRgb background = image.pixel(300, 295);
    QVERIFY(CountDifferentPixels(image, dialog.GripBox(), background) > 0);
    // The same square moved 40 to the left must be plain. This shows that the pixels counted above
    // come from the grip and not from a general difference in colour.
    QCOMPARE(CountDifferentPixels(image, dialog.GripBox().translated(-40, 0), background), 0);

    dialog.showMaximized();
    QTRY_VERIFY(dialog.isMaximized() && dialog.width() > 400);
    image = dialog.grab().toImage();
    // GripBox() is read again and follows the maximised size; the background colour from the first
    // picture still serves for comparison.
    QCOMPARE(CountDifferentPixels(image, dialog.GripBox(), background), 0);

    dialog.showNormal();
    // Waiting for the size as well makes sure the picture below is taken from the restored layout.
    QTRY_VERIFY(!dialog.isMaximized() && dialog.size() == kStartSize);
    image = dialog.grab().toImage();
    QVERIFY(CountDifferentPixels(image, dialog.GripBox(), background) > 0);
}

void AnchorDialogTest::gripShowsDiagonalCursor()
{
    TestDialog dialog;
    QVERIFY(dialog.Create());
    ShowAndWait(dialog);

    // Inside the grip, two pixels from the corner. The pointer goes in, out and in again, so both
    // setting and resetting the cursor are covered.
    QTest::mouseMove(&dialog, QPoint(398, 298));
    QTRY_COMPARE(dialog.cursor().shape(), Qt::SizeFDiagCursor);
    QTest::mouseMove(&dialog, QPoint(300, 295));
    QTRY_COMPARE(dialog.cursor().shape(), Qt::ArrowCursor);
    QTest::mouseMove(&dialog, QPoint(398, 298));
    QTRY_COMPARE(dialog.cursor().shape(), Qt::SizeFDiagCursor);
    // Over a control the dialog's cursor is not inherited.
    QTest::mouseMove(&dialog, QPoint(200, 200));
    // (200, 200) lies on the tree view, which covers y = 100 to 279 at this size.
    QTRY_COMPARE(dialog.cursor().shape(), Qt::ArrowCursor);

    // A control lying over the grip takes the pointer there.
    dialog.GetDlgItem(ID_TREE)->setGeometry(0, 100, 400, 200);
    // The tree view now reaches down to y = 299 and covers the grip, so these moves go to it and
    // not to the dialog.
    QTest::mouseMove(&dialog, QPoint(397, 297));
    QTest::mouseMove(&dialog, QPoint(398, 298));
    // The arrow is already set, so a waiting comparison would succeed at once. Pending events are
    // handled first, so that a late change of cursor would be noticed.
    QCoreApplication::processEvents();
    QCOMPARE(dialog.cursor().shape(), Qt::ArrowCursor);
}

// Uses the beforeInit hook to call the handlers while the layout is not ready yet. Neither the
// controls nor the size limits may change at that stage, even with an anchor already registered.
void AnchorDialogTest::nothingMovesBeforeInitialisation()
{
    bool readyBefore = true;
    QRect buttonAfterSize;
    CAnchorDialog* self = nullptr;
    // Eight different numbers, so that a field overwritten or swapped with another shows up in the
    // comparison with the copy.
    TestDialog::SizeLimits info{QSize(11, 12), QPoint(13, 14), QSize(15, 16), QSize(17, 18)};
    const TestDialog::SizeLimits untouched = info;

    TestDialog dialog(TestDialog::RegisterAll, [&](TestDialog& d) {
        self = &d;
        readyBefore = d.LayoutReady();
        d.AnchorControl(ID_BUTTON, ANCHOR_TOP_RIGHT, ANCHOR_NONE);
        d.resize(500, 400);
        // Called directly because the hidden dialog gets no resize event. If it arranged anything,
        // the button would move from x = 330 to 430.
        d.OnSize(SIZED_RESTORED, 500, 400);
        d.OnSize(SIZED_MAXIMIZED, 500, 400);
        buttonAfterSize = d.Rect(ID_BUTTON);
        d.OnGetMinMaxInfo(info);
    });
    QVERIFY(dialog.Create());
    QVERIFY(self == &dialog);
    QVERIFY(!readyBefore);
    QCOMPARE(buttonAfterSize, QRect(330, 10, 60, 24));
    QCOMPARE(info.maximizedSize, untouched.maximizedSize);
    QCOMPARE(info.maximizedPosition, untouched.maximizedPosition);
    QCOMPARE(info.minimumSize, untouched.minimumSize);
    QCOMPARE(info.maximumSize, untouched.maximumSize);

    // Once ready, the minimum is the size at initialisation and only that field changes.
    QVERIFY(dialog.LayoutReady());
    dialog.OnGetMinMaxInfo(info);
    // 500 x 400 is the size the hook left behind, not kStartSize, because the minimum is read when
    // the base class initialises.
    QCOMPARE(info.minimumSize, QSize(500, 400));
    QCOMPARE(info.maximizedSize, untouched.maximizedSize);
    QCOMPARE(info.maximizedPosition, untouched.maximizedPosition);
    QCOMPARE(info.maximumSize, untouched.maximumSize);
}

void AnchorDialogTest::sizeTypes_data()
{
    QTest::addColumn<int>("sizeType");
    QTest::addColumn<bool>("arranges");
    QTest::newRow("SIZED_RESTORED") << SIZED_RESTORED << true;
    QTest::newRow("SIZED_MINIMIZED") << SIZED_MINIMIZED << true;
    QTest::newRow("SIZED_MAXIMIZED") << SIZED_MAXIMIZED << true;
    // The two OTHER types must not arrange, although a changed size is passed with them.
    QTest::newRow("SIZED_OTHER_RESTORED") << SIZED_OTHER_RESTORED << false;
    QTest::newRow("SIZED_OTHER_MAXIMIZED") << SIZED_OTHER_MAXIMIZED << false;
}

void AnchorDialogTest::sizeTypes()
{
    QFETCH(int, sizeType);
    QFETCH(bool, arranges);

    // A hidden dialog gets no size events of its own, so only the call below arranges.
    TestDialog dialog;
    QVERIFY(dialog.Create());
    dialog.resize(555, 444);
    // Confirms that resize() alone changed nothing, so a move seen afterwards comes from the call
    // to OnSize.
    QCOMPARE(dialog.Rect(ID_BUTTON), QRect(330, 10, 60, 24));
    dialog.OnSize(sizeType, 555, 444);
    // 330 + 555 - 400 = 485. The tree view below grows from 400 x 180 to 555 x 324 in the same
    // way.
    QCOMPARE(dialog.Rect(ID_BUTTON), arranges ? QRect(485, 10, 60, 24) : QRect(330, 10, 60, 24));
    QCOMPARE(dialog.Rect(ID_TREE), arranges ? QRect(0, 100, 555, 324) : QRect(0, 100, 400, 180));
}

void AnchorDialogTest::minimiseAndRestoreKeepRectangles()
{
    TestDialog dialog;
    QVERIFY(dialog.Create());
    ShowAndWait(dialog);
    // An odd width, so the rectangles to be kept include rounded ones.
    dialog.resize(555, 444);
    std::vector<QRect> before;
    for (const Placement& p : kPlacements)
        before.push_back(dialog.Rect(p.id));

    dialog.showMinimized();
    QTRY_VERIFY(dialog.isMinimized());
    dialog.showNormal();
    QTRY_VERIFY(!dialog.isMinimized());
    QCOMPARE(dialog.size(), QSize(555, 444));
    for (std::size_t i = 0; i < std::size(kPlacements); ++i)
        QCOMPARE(dialog.Rect(kPlacements[i].id), before[i]);
}

void AnchorDialogTest::maximiseArrangesAgainstScreen()
{
    TestDialog dialog;
    QVERIFY(dialog.Create());
    ShowAndWait(dialog);
    dialog.showMaximized();
    QTRY_VERIFY(dialog.isMaximized() && dialog.width() > 400);
    const int w = dialog.width();
    const int h = dialog.height();
    // The button starts 70 pixels from the right edge, 400 - 330, and keeps that distance. The
    // tree view keeps 100 above and 20 below it, together the 120 taken off the height.
    QCOMPARE(dialog.Rect(ID_BUTTON), QRect(w - 70, 10, 60, 24));
    QCOMPARE(dialog.Rect(ID_TREE), QRect(0, 100, w, h - 120));

    dialog.showNormal();
    QTRY_VERIFY(!dialog.isMaximized() && dialog.size() == kStartSize);
    for (const Placement& p : kPlacements)
        QCOMPARE(dialog.Rect(p.id), p.rect);
}

namespace {

QPixmap SmallPicture()
{
    QPixmap pixmap(8, 8);
    pixmap.fill(Qt::red);
    return pixmap;
}

// Builds one of the widgets named in classRules_data. The result has no parent and belongs to the
// caller. The names must match the rows there exactly, since an unknown one gives nullptr and
// classRules uses the pointer straight away.
QWidget* MakeWidget(const QString& kind)
{
    auto label = [](Qt::Alignment alignment, bool picture) {
        // A picture label starts without text, so it holds nothing but the pixmap.
        auto* l = picture ? new QLabel : new QLabel(QStringLiteral("Text"));
        if (picture)
            l->setPixmap(SmallPicture());
        l->setAlignment(alignment);
        return l;
    };
    if (kind == "text left")
        return label(Qt::AlignLeft | Qt::AlignTop, false);
    if (kind == "text centred")
        return label(Qt::AlignHCenter | Qt::AlignTop, false);
    if (kind == "text right")
        return label(Qt::AlignRight | Qt::AlignTop, false);
    if (kind == "icon")
        return label(Qt::AlignLeft | Qt::AlignTop, true);
    if (kind == "centred image")
        return label(Qt::AlignCenter, true);
    if (kind == "group box")
        return new QGroupBox(QStringLiteral("Group"));
    if (kind == "push button")
        return new QPushButton(QStringLiteral("Push"));
    if (kind == "check box")
        return new QCheckBox(QStringLiteral("Check"));
    if (kind == "radio button")
        return new QRadioButton(QStringLiteral("Radio"));
    if (kind == "list box")
        return new QListWidget;
    if (kind == "list view")
        return new QTreeView;
    if (kind == "combo box")
        return new QComboBox;
    if (kind == "edit")
        return new QLineEdit;
    return nullptr;
}

}  // namespace

// What registering records for a control depends on its class. Text labels are repainted whatever
// their alignment, while a picture label is repainted only when centred. The list box alone has
// its scroll position checked, and the group box alone is marked for clipping its siblings.
void AnchorDialogTest::classRules_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("checkHScroll");
    QTest::addColumn<bool>("repaint");
    QTest::addColumn<bool>("clipSiblings");

    QTest::newRow("text left") << "text left" << false << true << false;
    QTest::newRow("text centred") << "text centred" << false << true << false;
    QTest::newRow("text right") << "text right" << false << true << false;
    QTest::newRow("icon") << "icon" << false << false << false;
    QTest::newRow("centred image") << "centred image" << false << true << false;
    QTest::newRow("group box") << "group box" << false << false << true;
    QTest::newRow("push button") << "push button" << false << false << false;
    QTest::newRow("check box") << "check box" << false << false << false;
    QTest::newRow("radio button") << "radio button" << false << false << false;
    QTest::newRow("list box") << "list box" << true << false << false;
    QTest::newRow("list view") << "list view" << false << false << false;
    QTest::newRow("combo box") << "combo box" << false << false << false;
    QTest::newRow("edit") << "edit" << false << false << false;
}

void AnchorDialogTest::classRules()
{
    QFETCH(QString, kind);
    QFETCH(bool, checkHScroll);
    QFETCH(bool, repaint);
    QFETCH(bool, clipSiblings);

    QWidget* widget = nullptr;
    TestDialog dialog([&](TestDialog& d) {
        // Created inside the hook because it needs the dialog as parent; setParent also passes the
        // ownership to the dialog.
        widget = MakeWidget(kind);
        widget->setParent(&d);
        widget->setGeometry(20, 200, 90, 40);
        d.AnchorControl(widget, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT);
    });
    QVERIFY(dialog.Create());
    QVERIFY(widget);
    // This hook takes the place of RegisterAll, so the new widget has the only record.
    QCOMPARE(dialog.Anchors().size(), std::size_t{1});
    const AnchorLayout& record = dialog.Anchors().front();
    QCOMPARE(record.hwndControl.data(), widget);
    QCOMPARE(record.checkHScroll, checkHScroll);
    QCOMPARE(record.repaint, repaint);
    QCOMPARE(widget->property(CLIP_SIBLINGS_PROPERTY).toBool(), clipSiblings);
    QCOMPARE(widget->geometry(), QRect(20, 200, 90, 40));  // registering moves nothing
}

void AnchorDialogTest::groupBoxKeepsClipping()
{
    TestDialog dialog;
    QVERIFY(dialog.Create());
    ShowAndWait(dialog);
    QWidget* group = dialog.GetDlgItem(ID_GROUP);
    QVERIFY(group->property(CLIP_SIBLINGS_PROPERTY).toBool());
    // isValid() tells a property that was not set from one set to false: registering a button must
    // not touch it at all.
    QVERIFY(!dialog.GetDlgItem(ID_BUTTON)->property(CLIP_SIBLINGS_PROPERTY).isValid());
    QVERIFY(!dialog.GetDlgItem(ID_CHECK)->property(CLIP_SIBLINGS_PROPERTY).isValid());
    dialog.resize(600, 500);
    dialog.resize(kStartSize);
    QVERIFY(group->property(CLIP_SIBLINGS_PROPERTY).toBool());
}

namespace {

// A dialog with only a list box, stretched with the right edge and scrolled horizontally.
struct ScrolledListBox {
    // Filled by the hook during Create(), so Fill() may be called only after that.
    QListWidget* list = nullptr;
    // The lambda keeps a pointer to this struct. That stays valid because the dialog member, being
    // a QObject, makes the struct impossible to copy or move.
    TestDialog dialog{[this](TestDialog& d) {
        list = static_cast<QListWidget*>(d.GetDlgItem(ID_LIST_BOX));
        // Changes the rectangle before registering, so this one becomes the start from which the
        // list box is stretched.
        list->setGeometry(10, 100, 200, 120);
        d.AnchorControl(list, ANCHOR_TOP_LEFT, ANCHOR_TOP_RIGHT);
    }};

    void Fill(bool wide)
    {
        // Scrolling per pixel makes the scroll bar count in pixels, so distances from its end can
        // be compared directly with the growth in width.
        list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        list->addItem(wide ? QString(300, QLatin1Char('W')) : QStringLiteral("short"));
    }
};

}  // namespace

// The list box needs repainting when it widens by more than the distance left to the end of the
// scroll range, because the content then has to shift back. With 5 pixels left, a growth of 5
// still fits and 6 does not.
void AnchorDialogTest::listBoxScrollRule_data()
{
    QTest::addColumn<bool>("wide");
    QTest::addColumn<int>("fromEnd");  // scroll position = limit - fromEnd
    QTest::addColumn<int>("growth");
    QTest::addColumn<bool>("repaint");

    QTest::newRow("at the end, widened by 1") << true << 0 << 1 << true;
    QTest::newRow("5 from the end, widened by 5") << true << 5 << 5 << false;
    QTest::newRow("5 from the end, widened by 6") << true << 5 << 6 << true;
    // A negative fromEnd stands for position 0. The distance left is then the whole limit, far
    // more than 20 for a line of 300 letters.
    QTest::newRow("at the start, widened by less than the limit") << true << -1 << 20 << false;
    QTest::newRow("at the end, narrowed") << true << 0 << -30 << false;
    // With no range the distance left is 0 and 80 is more than that, yet there is nothing to
    // shift. The rule therefore needs a scroll range as well.
    QTest::newRow("no scroll range, widened") << false << 0 << 80 << false;
}

void AnchorDialogTest::listBoxScrollRule()
{
    QFETCH(bool, wide);
    QFETCH(int, fromEnd);
    QFETCH(int, growth);
    QFETCH(bool, repaint);

    ScrolledListBox box;
    QVERIFY(box.dialog.Create());
    box.Fill(wide);
    ShowAndWait(box.dialog);
    // Makes room for the row that narrows by 30: 470 is still above the minimum width of 400,
    // whereas 370 would be raised to it. Handling events then lets the scroll bar take its new
    // range.
    box.dialog.resize(500, 300);
    QCoreApplication::processEvents();

    QScrollBar* bar = box.list->horizontalScrollBar();
    const int limit = bar->maximum();
    // Checks that the text produced the situation the row is about before the rule itself is
    // tested.
    QCOMPARE(limit > 0, wide);
    bar->setValue(fromEnd < 0 ? 0 : limit - fromEnd);
    box.dialog.resize(500 + growth, 300);
    QCOMPARE(box.dialog.Anchors().front().repaint, repaint);
}

void AnchorDialogTest::listBoxDecisionStandsWhenUnmoved()
{
    ScrolledListBox box;
    QVERIFY(box.dialog.Create());
    box.Fill(true);
    ShowAndWait(box.dialog);
    QCoreApplication::processEvents();

    QScrollBar* bar = box.list->horizontalScrollBar();
    bar->setValue(bar->maximum());
    // Widened by 10 with nothing left to the end, so the decision is to repaint.
    box.dialog.resize(410, 300);
    QVERIFY(box.dialog.Anchors().front().repaint);
    // Only the height changes: the list box stays where it is and keeps the decision.
    box.dialog.resize(410, 350);
    QVERIFY(box.dialog.Anchors().front().repaint);

    bar->setValue(0);
    // From the start position 10 more pixels fit within the range, so the decision turns to false;
    // the next change of height must leave that alone too.
    box.dialog.resize(420, 350);
    QVERIFY(!box.dialog.Anchors().front().repaint);
    box.dialog.resize(420, 380);
    QVERIFY(!box.dialog.Anchors().front().repaint);
}

// Checks that the controls move together: while their geometry changes the dialog's updates are
// off, and painting begins only after the last of them is in place.
void AnchorDialogTest::oneBatchPerSizeChange()
{
    TestDialog dialog;
    QVERIFY(dialog.Create());
    ShowAndWait(dialog);
    EventRecorder recorder(dialog);
    for (const Placement& p : kPlacements)
        recorder.Watch(dialog.GetDlgItem(p.id));

    dialog.resize(640, 480);
    // Lets the postponed paint events arrive, so their place in the order can be checked.
    QCoreApplication::processEvents();

    const auto& entries = recorder.Entries();
    std::size_t lastGeometry = 0;
    // Starts past the end, so without any paint entry the comparison below still holds.
    std::size_t firstPaint = entries.size();
    int geometryEvents = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].type == QEvent::Paint) {
            firstPaint = std::min(firstPaint, i);
        } else {
            ++geometryEvents;
            lastGeometry = i;
            QVERIFY2(!entries[i].dialogUpdatesEnabled, "a control moved while the dialog was painting");
        }
    }
    // At 640 x 480 each of the seven placements moves, changes size or both, so there is at least
    // one event for each. Without this check an empty recording would prove nothing.
    QVERIFY(geometryEvents >= int(std::size(kPlacements)));
    QVERIFY2(lastGeometry < firstPaint, "a control was painted before all of them had moved");
    // Updates must be on again afterwards, or the dialog would stay unpainted.
    QVERIFY(dialog.updatesEnabled());
}

void AnchorDialogTest::onlyWhatChangedIsApplied()
{
    QWidget* still = nullptr;
    TestDialog dialog([&](TestDialog& d) {
        TestDialog::RegisterAll(d);
        still = d.GetDlgItem(ID_CHECK);
        // With both corners at 0 % the rectangle is the same at any size, so this registered
        // control should get no event at all.
        d.AnchorControl(still, ANCHOR_TOP_LEFT, ANCHOR_TOP_LEFT);
    });
    QVERIFY(dialog.Create());
    ShowAndWait(dialog);
    EventRecorder recorder(dialog);
    for (const Placement& p : kPlacements)
        recorder.Watch(dialog.GetDlgItem(p.id));
    recorder.Watch(still);

    dialog.resize(470, 300);  // wider only
    QWidget* button = dialog.GetDlgItem(ID_BUTTON);
    QWidget* findEdit = dialog.GetDlgItem(ID_FIND_EDIT);
    QWidget* bottomEdit = dialog.GetDlgItem(ID_BOTTOM_EDIT);
    // The button keeps its size and only moves, while the edit field below keeps its corner and
    // only widens. The exact count of 1 also rules out a detour through an intermediate rectangle.
    QCOMPARE(recorder.Count(button, QEvent::Move), 1);
    QCOMPARE(recorder.Count(button, QEvent::Resize), 0);
    QCOMPARE(recorder.Count(findEdit, QEvent::Move), 0);
    QCOMPARE(recorder.Count(findEdit, QEvent::Resize), 1);
    QCOMPARE(recorder.Count(bottomEdit, QEvent::Move), 0);
    // Anchored to the bottom left, so a change of width alone leaves it untouched.
    QCOMPARE(recorder.Count(bottomEdit, QEvent::Resize), 0);
    QCOMPARE(recorder.Count(still, QEvent::Move), 0);
    QCOMPARE(recorder.Count(still, QEvent::Resize), 0);

    recorder.Clear();
    dialog.resize(470, 300);  // no change at all
    // Asking for the current size again must not set off another arrangement.
    QCOMPARE(recorder.Entries().size(), std::size_t{0});
}

void AnchorDialogTest::repaintedLabelPaintsAtOnce()
{
    // A text label anchored top-left never moves, yet is painted within the size change.
    QLabel* label = nullptr;
    TestDialog dialog([&](TestDialog& d) {
        // The dialog is the parent and deletes the label.
        label = new QLabel(QStringLiteral("Find What :"), &d);
        label->setGeometry(5, 250, 60, 16);
        d.AnchorControl(label, ANCHOR_TOP_LEFT, ANCHOR_TOP_LEFT);
        TestDialog::RegisterAll(d);
    });
    QVERIFY(dialog.Create());
    ShowAndWait(dialog);
    // Gets the first paint after showing out of the way, so that the one counted below belongs to
    // the size change.
    QCoreApplication::processEvents();
    EventRecorder recorder(dialog);
    recorder.Watch(label);

    dialog.resize(450, 320);  // no event processing in between
    // No events were handled since resize(), so a merely scheduled update would not have been
    // painted yet. The count shows that the paint took place within the size change.
    QVERIFY(recorder.Count(label, QEvent::Paint) >= 1);
    QCOMPARE(label->geometry(), QRect(5, 250, 60, 16));
}

void AnchorDialogTest::destroyedControlIsSkipped()
{
    TestDialog dialog;
    QVERIFY(dialog.Create());
    ShowAndWait(dialog);
    // The dialog is not told about this. The record holds a guarded pointer, which becomes null
    // when the widget is destroyed.
    delete dialog.GetDlgItem(ID_TREE);
    dialog.resize(500, 400);
    QCOMPARE(dialog.Rect(ID_BUTTON), QRect(430, 10, 60, 24));
    // The record itself stays in the list with a null pointer; index 2 is the tree view's place in
    // kPlacements. The button, with an earlier record, still moved by 100.
    QVERIFY(dialog.Anchors().at(2).hwndControl.isNull());
}

// Supplies main() with the application object that widgets need. As the Q_OBJECT class is defined
// in a .cpp, the generated .moc has to be included after it.
QTEST_MAIN(AnchorDialogTest)
#include "tst_AnchorDialog.moc"
