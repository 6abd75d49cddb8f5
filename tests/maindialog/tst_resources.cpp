// The program's resources: the dialog that template 102 builds, its file-type items,
// the strings, the icon, the cursor and the version block.
#include <QBitmap>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "pelkin/Version.h"
#include "ui/dialog/TemplateDialog.h"
#include "ui/resources/ResourceIds.h"
#include "ui/resources/ResourceImages.h"
#include "ui/resources/Resources.h"
#include "ui/resources/VersionInfo.h"

using namespace pelkin;

// Compares the resources the program carries with the values written out here. The dialog tests
// each build a TemplateDialog from IDD_SEARCH_DIALOG and call Create before they look at any
// control; the others read the stored data through the lookup and loading functions and need no
// dialog. Where a slot has a partner ending in _data, Qt Test runs that one first and then the
// slot once for each row it added. The slots share no state, so they can run alone or in another
// order.
class ResourcesTest : public QObject {
    Q_OBJECT

private slots:
    void searchDialogIsAResizableWindow();
    void searchDialogControls_data();
    void searchDialogControls();
    void findIsTheDefaultButton();
    void fileTypesAreStoredUnsorted();
    void strings();
    void iconHasTwoSixteenColourImages();
    void smallIconIsOnDarkCyanBigIconIsTransparent();
    void cursorIsMonochromeWithMask();
    void themeIconsMatchTheIcon_data();
    void themeIconsMatchTheIcon();
    void versionStringsInStoredOrder();
};

namespace {

// The controls the template built, in the template's order.
QList<QWidget*> TemplateControls(const QDialog& dialog)
{
    QList<QWidget*> controls;
    // Only direct children that carry a controlId property count, so widgets that Qt adds inside a
    // control or beside it are left out. The order is that of the dialog's child list, and the
    // index column of searchDialogControls relies on it.
    for (QWidget* child : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->property("controlId").isValid())
            controls << child;
    return controls;
}

// The text a control shows the user.
QString ShownText(const QWidget& control)
{
    if (auto* label = qobject_cast<const QLabel*>(&control))
        return label->text();
    // QAbstractButton covers push buttons and check boxes alike.
    if (auto* button = qobject_cast<const QAbstractButton*>(&control))
        return button->text();
    if (auto* edit = qobject_cast<const QLineEdit*>(&control))
        return edit->text();
    // The combo box and the tree view end here, which is why their rows in
    // searchDialogControls_data have an empty text.
    return {};
}

}  // namespace

void ResourcesTest::searchDialogIsAResizableWindow()
{
    TemplateDialog dialog(IDD_SEARCH_DIALOG);
    QVERIFY(dialog.Create());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Pelkin"));
    const Qt::WindowFlags flags = dialog.windowFlags();
    // The mask strips the hint bits and leaves the window type. Qt::Dialog has one bit more than
    // Qt::Window, so a plain dialog would fail here.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Window);  // a window of its own on the taskbar
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowMaximizeButtonHint);
    // The expected size goes through the dialog's own conversion from dialog units, so no pixel
    // count that depends on a font is written here.
    QCOMPARE(dialog.size(), dialog.DialogUnitsToPixels(0, 0, 262, 198).size());
    QVERIFY2(dialog.maximumSize() != dialog.size(), "the user can make it larger");
    // One for each row of searchDialogControls_data, index 0 to 10.
    QCOMPARE(TemplateControls(dialog).size(), 11);
}

void ResourcesTest::searchDialogControls_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("rect");  // in dialog units
    // Each row is named after its index, so a failure report points to the control's place in the
    // template.
    auto row = [](int i, int id, const char* className, const char* text, QRect r) {
        QTest::addRow("%d", i) << i << id << QString::fromLatin1(className) << QString::fromUtf8(text) << r;
    };
    // The three labels share NO_CONTROL_ID, so a control is found by its index and the id is only
    // compared afterwards.
    row(0, NO_CONTROL_ID, "QLabel", "Find What : ", {3, 8, 40, 8});
    row(1, IDC_FIND_WHAT, "QLineEdit", "", {46, 4, 156, 12});
    row(2, IDC_FIND, "QPushButton", "&Find", {208, 4, 50, 14});
    row(3, NO_CONTROL_ID, "QLabel", "File Types :", {3, 22, 37, 8});
    // The height of 80 takes in the drop-down list, so searchDialogControls leaves out the height
    // for this row.
    row(4, IDC_FILE_TYPES, "QComboBox", "", {46, 21, 156, 80});
    row(5, NO_CONTROL_ID, "QLabel", "In Folder : ", {3, 42, 34, 8});
    row(6, IDC_FOLDER, "QLineEdit", "", {46, 38, 156, 12});
    row(7, IDC_BROWSE, "QPushButton", "...", {208, 37, 50, 14});
    // The list takes the full width of 262 units and ends at 80 + 108 = 188 of the dialog's 198.
    row(8, IDC_RESULTS, "QTreeView", "", {0, 80, 262, 108});
    row(9, IDC_MATCH_CASE, "QCheckBox", "Match Case", {6, 63, 54, 10});
    row(10, IDC_WHOLE_WORD, "QCheckBox", "Match whole word only", {69, 63, 89, 10});
}

void ResourcesTest::searchDialogControls()
{
    QFETCH(int, index);
    QFETCH(QRect, rect);
    TemplateDialog dialog(IDD_SEARCH_DIALOG);
    QVERIFY(dialog.Create());
    // value() gives null for an index past the end, so a missing control fails the next check
    // instead of being read out of range.
    const QWidget* control = TemplateControls(dialog).value(index);
    QVERIFY(control);
    QTEST(control->property("controlId").toInt(), "id");
    // This is the name of the object's own class, so a subclass with its own Q_OBJECT would not
    // pass for the Qt class.
    QTEST(QString::fromLatin1(control->metaObject()->className()), "className");
    QTEST(ShownText(*control), "text");
    const QRect placed = control->geometry();
    const QRect mapped = dialog.DialogUnitsToPixels(rect.x(), rect.y(), rect.width(), rect.height());
    QCOMPARE(placed.topLeft(), mapped.topLeft());
    if (!qobject_cast<const QCheckBox*>(control))  // a check box may run wider, to show its whole text
        QCOMPARE(placed.width(), mapped.width());
    if (!qobject_cast<const QComboBox*>(control))  // the closed box, without its drop-down list
        QCOMPARE(placed.height(), mapped.height());
}

void ResourcesTest::findIsTheDefaultButton()
{
    TemplateDialog dialog(IDD_SEARCH_DIALOG);
    QVERIFY(dialog.Create());
    QVERIFY(qobject_cast<QPushButton*>(dialog.GetDlgItem(IDC_FIND))->isDefault());
    QVERIFY(!qobject_cast<QPushButton*>(dialog.GetDlgItem(IDC_BROWSE))->isDefault());
}

void ResourcesTest::fileTypesAreStoredUnsorted()
{
    QStringList texts;
    // Reads the items from the template itself, before any combo box could reorder them. Sorted,
    // "*.cpp" would come before "*.java".
    for (const DialogInitItem& item : FindDialogTemplate(IDD_SEARCH_DIALOG)->initData) {
        QCOMPARE(item.controlId, IDC_FILE_TYPES);
        QCOMPARE(item.message, INIT_ADD_STRING);
        texts << QString::fromUtf8(item.text);
    }
    QCOMPARE(texts, (QStringList{"*.*", "*.java", "*.cpp", "*.h"}));
}

void ResourcesTest::strings()
{
    // The character \001 parts the three column headings held in this one string.
    QCOMPARE(LoadResourceString(IDS_RESULT_COLUMNS), std::string("File Name\001Line Number\001Line"));
    QCOMPARE(LoadResourceString(IDS_ABOUT_MENU), std::string("&About"));
    QCOMPARE(LoadResourceString(0xE000), std::string());  // no application title: the executable's name serves
}

void ResourcesTest::iconHasTwoSixteenColourImages()
{
    QImageReader reader(QStringLiteral(":/pelkin/icon/128"));
    QList<QSize> sizes;
    QImage image;
    while (reader.read(&image)) {
        sizes << image.size();
        // A new set for each image, so the limit holds for each by itself. The pixel value
        // includes alpha, so a transparent pixel counts as a colour of its own: 16 + 1 = 17.
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                colours.insert(image.pixel(x, y));
        QVERIFY2(colours.size() <= 17, "16 colours, and transparency");
        // False after the last image, which ends the loop. A failed read ends it too, and the
        // sizes compared below then come out short.
        if (!reader.jumpToNextImage())
            break;
    }
    // Sorted by width, so the order of the images in the resource does not matter.
    std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
    QCOMPARE(sizes, (QList<QSize>{{16, 16}, {32, 32}}));
    const QIcon icon = LoadResourceIcon(IDI_MAIN);
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.availableSizes().size(), 2);
    QVERIFY(LoadResourceIcon(4711).isNull());
}

void ResourcesTest::smallIconIsOnDarkCyanBigIconIsTransparent()
{
    const QIcon icon = LoadResourceIcon(IDI_MAIN);
    const QImage small = icon.pixmap(QSize(16, 16)).toImage();
    // The bottom left corner. A QColor made from a QRgb ignores alpha, so this compares the colour
    // alone.
    QCOMPARE(QColor(small.pixel(0, 15)), QColor(0, 128, 128));
    const QImage big = icon.pixmap(QSize(32, 32)).toImage();
    QCOMPARE(qAlpha(big.pixel(0, 31)), 0);
    QCOMPARE(qAlpha(big.pixel(31, 0)), 0);
}

void ResourcesTest::cursorIsMonochromeWithMask()
{
    const std::optional<QCursor> cursor = LoadResourceCursor(IDC_HAND_CURSOR);
    QVERIFY(cursor);
    QCOMPARE(cursor->hotSpot(), QPoint(0, 0));
    const QBitmap image = cursor->bitmap();
    const QBitmap mask = cursor->mask();
    QCOMPARE(image.size(), QSize(32, 32));
    QCOMPARE(mask.size(), QSize(32, 32));
    QCOMPARE(image.depth(), 1);
    // The hand sits in the top-left 16 x 18 pixels; the rest is transparent.
    const QImage maskImage = mask.toImage();
    bool handShown = false;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // The index is the raw bit of the one-bit mask; a set bit is a pixel the cursor shows.
            const bool shown = maskImage.pixelIndex(x, y) == 1;
            if (x >= 16 || y >= 18)
                QVERIFY2(!shown, qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
            handShown |= shown;
        }
    }
    // Without this an empty mask would pass the loop, which only checks that nothing shows outside
    // the hand's area.
    QVERIFY(handShown);
    QVERIFY(!LoadResourceCursor(4711));
}

void ResourcesTest::themeIconsMatchTheIcon_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("16") << 16;
    QTest::newRow("32") << 32;
}

void ResourcesTest::themeIconsMatchTheIcon()
{
    QFETCH(int, size);
    // For size 16 this reads pelkin-16.png. A file that cannot be loaded gives a null image of
    // size 0 x 0, and the size check stops the test before any pixel is read.
    const QImage theme(QStringLiteral(PELKIN_IMAGES_DIR "/pelkin-%1.png").arg(size));
    QCOMPARE(theme.size(), QSize(size, size));
    const QImage icon = LoadResourceIcon(IDI_MAIN).pixmap(QSize(size, size)).toImage();
    // Pixels with alpha 0 are all taken as the same transparent colour, because the colour stored
    // beneath them is never seen and may differ between the two images.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            QCOMPARE(theme.pixelColor(x, y).alpha() == 0 ? QColor(Qt::transparent) : theme.pixelColor(x, y),
                     icon.pixelColor(x, y).alpha() == 0 ? QColor(Qt::transparent) : icon.pixelColor(x, y));
}

void ResourcesTest::versionStringsInStoredOrder()
{
    QStringList keys;
    for (const VersionString& entry : VersionStrings())
        keys << QString::fromUtf8(entry.key.data(), qsizetype(entry.key.size()));
    // Comparing whole lists checks the order and the number of keys as well as their names.
    QCOMPARE(keys, (QStringList{"Comments", "CompanyName", "FileDescription", "FileVersion", "InternalName",
                                "LegalCopyright", "LegalTrademarks", "OriginalFilename", "PrivateBuild",
                                "ProductName", "ProductVersion", "SpecialBuild"}));
    QCOMPARE(VersionValue("FileVersion"), std::string("1, 0, 0, 1"));
    QCOMPARE(VersionValue("ProductVersion"), std::string("1, 0, 0, 1"));
    QCOMPARE(VersionValue("FileDescription"), std::string("Pelkin Application"));
    QCOMPARE(VersionValue("InternalName"), std::string("Pelkin"));
    QCOMPARE(VersionValue("PrivateBuild"), std::string("1.0"));
    // An unknown key gives an empty string, so a caller cannot tell it from a value stored empty.
    QCOMPARE(VersionValue("NoSuchKey"), std::string());
    QCOMPARE(std::string(kVersion), std::string("1.0.0.1"));
}

QTEST_MAIN(ResourcesTest)
#include "tst_resources.moc"
