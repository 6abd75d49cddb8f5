#include <QApplication>
#include <QRandomGenerator>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <string>
#include <vector>

#include "search/RowSink.h"
#include "search/Vectorization.h"
#include "ui/results/CellText.h"
#include "ui/results/CellWidthMeter.h"
#include "ui/results/RowStore.h"

using namespace pelkin;
using Rows = std::vector<std::string>;
Q_DECLARE_METATYPE(Rows)

namespace {

// The font the result list measures with.
QFont ListFont()
{
    QFont font = QTableView().font();
    font.setKerning(false);
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::PreferNoShaping));
    return font;
}

std::string Join(const std::vector<std::string>& fields)
{
    std::string text;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            text.push_back(FIELD_SEPARATOR);
        text += fields[i];
    }
    return text;
}

std::string Repeat(const std::string& piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

std::string RandomCell(QRandomGenerator& random, int maxPieces, bool plain)
{
    static const char* const plainPieces[] = {"a", "W", "i", "l", "m", "\t", " ", "@", "0", "7", "<=>", "AV",
                                              "fi", "std::string ", "/src/", "_", "~", "MW", ".", "x"};
    static const char* const otherPieces[] = {"\xc3\xa9", "\xe6\x96\x87", "\xff", "\x1b"};
    std::string cell;
    const int n = random.bounded(maxPieces + 1);
    for (int i = 0; i < n; ++i) {
        if (!plain && random.bounded(8) == 0)
            cell += otherPieces[random.bounded(int(std::size(otherPieces)))];
        else
            cell += plainPieces[random.bounded(int(std::size(plainPieces)))];
    }
    return cell;
}

// Three-field rows of random plain cells, short and long, a few with other bytes.
Rows MixedRows(int count, quint32 seed)
{
    QRandomGenerator random(seed);
    Rows rows;
    std::string path;
    for (int r = 0; r < count; ++r) {
        if (r % 5 == 0)
            path = RandomCell(random, 30, r % 50 != 0);
        const bool plain = random.bounded(20) != 0;
        rows.push_back(Join({path, std::to_string(random.bounded(100000)), RandomCell(random, 60, plain) + "\n"}));
    }
    return rows;
}

// Cells of equal width but different bytes, and the widest of them not the longest.
Rows TiedRows()
{
    Rows rows;
    const std::string letters = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string cell = letters;
    for (int r = 0; r < 2000; ++r) {
        std::next_permutation(cell.begin(), cell.end());
        rows.push_back(Join({cell, std::to_string(r % 10), Repeat("i", 80) + "\n"}));
    }
    rows.push_back(Join({"short", "8", Repeat("W", 40) + "\n"}));
    rows.push_back(Join({Repeat("m", 36), "9", Repeat("W", 40) + "\n"}));
    return rows;
}

// Cells that grow row by row, or shrink: the widest comes last, or first.
Rows GrowingRows(bool growing)
{
    Rows rows;
    for (int r = 0; r < 3000; ++r) {
        const int n = growing ? r : 3000 - r;
        rows.push_back(Join({Repeat("ab/", n / 20), std::to_string(n), Repeat("x = y; ", n / 15) + "\t" + "\n"}));
    }
    return rows;
}

// Narrow long cells against wide short ones, around the 32-byte vectors.
Rows NarrowAndWideRows()
{
    Rows rows;
    for (int n = 1; n < 200; ++n) {
        rows.push_back(Join({Repeat("i", n), Repeat("1", n % 9), Repeat("l", 2 * n) + "\n"}));
        rows.push_back(Join({Repeat("W", n / 3), Repeat("0", n % 7), Repeat("@", n / 2)}));
        rows.push_back(Join({Repeat("\t", n / 8) + Repeat("i", n), "", Repeat("m", n / 2) + "\n"}));
    }
    rows.push_back("no separator at all, one cell");
    rows.push_back(Join({"", "", "", "a fourth field is not shown"}));
    return rows;
}

// A cell of wide characters just narrower (by 1 to 3 pixels) than `width`.
std::string JustNarrower(const QFontMetricsF& metrics, qreal width)
{
    std::string cell;
    for (const char piece : {'W', '@', 'm', 'i'}) {
        while (metrics.horizontalAdvance(QString::fromStdString(cell + piece)) < width - 1.0)
            cell.push_back(piece);
    }
    return cell;
}

// Cells of narrow characters only (digits, lowercase, spaces) that are the widest
// by a hair, after many cells of wide characters that come close.
Rows NearTieRows()
{
    const QFontMetricsF metrics(ListFont());
    Rows rows;
    for (const int n : {5, 12, 31, 32, 33, 47, 64, 65, 100, 150}) {
        const std::string digits = Repeat("0", n);
        const std::string words = Repeat("ab cd ", n / 6 + 1).substr(0, std::size_t(n));
        const std::string nearDigits = JustNarrower(metrics, metrics.horizontalAdvance(QString::fromStdString(digits)));
        const std::string nearWords = JustNarrower(metrics, metrics.horizontalAdvance(QString::fromStdString(words)));
        for (int r = 0; r < 30; ++r)
            rows.push_back(Join({nearWords, nearDigits, nearWords + "\n"}));
    }
    Rows winners;
    for (const int n : {5, 12, 31, 32, 33, 47, 64, 65, 100, 150})
        winners.push_back(Join({Repeat("ab cd ", n / 6 + 1).substr(0, std::size_t(n)), Repeat("0", n),
                                Repeat("ab cd ", n / 6 + 1).substr(0, std::size_t(n)) + "\n"}));
    // The winners one at a time, each checked against the font on its own.
    rows.insert(rows.end(), winners.begin(), winners.end());
    return rows;
}

int WidestByFont(const CellWidthMeter& meter, const RowStore& store, std::size_t column)
{
    int widest = 0;
    for (std::size_t row = 0; row < store.Size(); ++row)
        widest = std::max(widest, meter.TextWidth(store.Field(row, column)));
    return widest;
}

void Append(RowStore& store, CellWidthMeter& meter, const std::string& row)
{
    QVERIFY(store.Append(row));
    meter.NoteRow(store, store.Size() - 1);
}

// Adds a row of the test's data for every vector width this machine runs; `add`
// puts the other columns after the width.
template <typename Add>
void ForEachWidth(const char* name, Add add)
{
    for (const VectorWidth width : RunnableVectorWidths())
        add(QTest::addRow("%s, %s", name, VectorWidthName(width)) << int(width));
}

void CompareWithFont(CellWidthMeter& meter, const RowStore& store)
{
    for (int c = 0; c < 3; ++c)
        QCOMPARE(meter.WidestCell(store, c), WidestByFont(meter, store, std::size_t(c)));
}

}  // namespace

class CellWidthMeterTest : public QObject {
    Q_OBJECT

private slots:
    void widestCellOfRowsWithGivenFirstFields_data()
    {
        QTest::addColumn<int>("width");
        ForEachWidth("paths with separators", [](QTestData&) {});
    }
    void widestCellOfRowsWithGivenFirstFields()
    {
        // Paths holding separators, among plain rows: every column's widest cell
        // is the font's measure of the cells as they were meant.
        QFETCH(int, width);
        QRandomGenerator random(11);
        RowStore store;
        CellWidthMeter meter(ListFont(), VectorWidth(width));
        meter.Reset(3);
        std::vector<int> widest(3, 0);
        for (int r = 0; r < 3000; ++r) {
            std::string path = RandomCell(random, 30, true);
            if (r % 3 == 0)
                path.insert(path.size() / 2, r % 2 == 0 ? "\x01" : "\x01" "12\x01");
            const std::string number = std::to_string(random.bounded(100000));
            const std::string line = RandomCell(random, 60, r % 7 != 0) + "\n";
            const std::string text = path + FIELD_SEPARATOR + number + FIELD_SEPARATOR + line;
            QVERIFY(store.Append(text, path.size()));
            meter.NoteRow(store, store.Size() - 1);
            const std::string cells[3] = {path, number, line};
            for (std::size_t c = 0; c < 3; ++c)
                widest[c] = std::max(widest[c], meter.TextWidth(cells[c]));
        }
        for (int c = 0; c < 3; ++c)
            QCOMPARE(meter.WidestCell(store, c), widest[std::size_t(c)]);
    }

    void widestCellMatchesFontOnEveryCell_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<Rows>("rows");
        ForEachWidth("mixed", [](QTestData& row) { row << MixedRows(4000, 42); });
        ForEachWidth("mixed, other seed", [](QTestData& row) { row << MixedRows(4000, 7); });
        ForEachWidth("ties", [](QTestData& row) { row << TiedRows(); });
        ForEachWidth("growing", [](QTestData& row) { row << GrowingRows(true); });
        ForEachWidth("shrinking", [](QTestData& row) { row << GrowingRows(false); });
        ForEachWidth("narrow and wide", [](QTestData& row) { row << NarrowAndWideRows(); });
        ForEachWidth("near ties", [](QTestData& row) { row << NearTieRows(); });
    }
    void widestCellMatchesFontOnEveryCell()
    {
        QFETCH(int, width);
        QFETCH(Rows, rows);
        RowStore store;
        CellWidthMeter meter(ListFont(), VectorWidth(width));
        QVERIFY(meter.IsAdditive());  // the quick way is the one under test
        meter.Reset(3);
        // Asked for part way, then after more rows, some inserted in front.
        const std::size_t half = rows.size() / 2;
        for (std::size_t r = 0; r < half; ++r)
            Append(store, meter, rows[r]);
        CompareWithFont(meter, store);
        for (std::size_t r = half; r < rows.size(); ++r) {
            if (r % 97 == 0) {
                QVERIFY(store.Insert(r % 13, rows[r]));
                meter.NoteRow(store, r % 13);
            } else {
                Append(store, meter, rows[r]);
            }
        }
        CompareWithFont(meter, store);
        QVERIFY(meter.IsAdditive());
    }

    void narrowWinnerAfterCloseWideCells_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("last");
        for (const int n : {5, 12, 31, 32, 33, 47, 64, 65, 100, 150}) {
            for (const bool last : {false, true}) {
                const std::string name = std::to_string(n) + (last ? " bytes, last" : " bytes, first");
                ForEachWidth(name.c_str(), [&](QTestData& row) { row << n << last; });
            }
        }
    }
    void narrowWinnerAfterCloseWideCells()
    {
        // Each column's widest cell holds narrow bytes only and comes first or
        // last, among many wide cells that fall short of it by a pixel or two.
        QFETCH(int, width);
        QFETCH(int, length);
        QFETCH(bool, last);
        const QFontMetricsF metrics(ListFont());
        const std::string digits = Repeat("0", length);
        const std::string words = Repeat("ab cd ", length / 6 + 1).substr(0, std::size_t(length));
        const std::string nearDigits = JustNarrower(metrics, metrics.horizontalAdvance(QString::fromStdString(digits)));
        const std::string nearWords = JustNarrower(metrics, metrics.horizontalAdvance(QString::fromStdString(words)));
        RowStore store;
        CellWidthMeter meter(ListFont(), VectorWidth(width));
        meter.Reset(3);
        if (!last)
            Append(store, meter, Join({words, digits, words + "\n"}));
        for (int r = 0; r < 3000; ++r)
            Append(store, meter, Join({nearWords, nearDigits, nearWords + "\n"}));
        if (last)
            Append(store, meter, Join({words, digits, words + "\n"}));
        CompareWithFont(meter, store);
        QVERIFY(meter.WidestCell(store, 1) > meter.TextWidth(nearDigits));
    }

    void oddByteAnywhereIsSeen_data()
    {
        // One byte that makes a cell wider than a cell of its length would be
        // otherwise, at every place of cells around the vectors' sixteen bytes.
        QTest::addColumn<int>("width");
        QTest::addColumn<QByteArray>("best");
        QTest::addColumn<QByteArray>("odd");
        for (const int n : {1, 15, 16, 17, 32, 33, 48}) {
            std::vector<int> places{0, 15, 16, 31, 32, n / 2, n - 1};
            std::sort(places.begin(), places.end());
            places.erase(std::unique(places.begin(), places.end()), places.end());
            for (const int at : places) {
                if (at < 0 || at >= n)
                    continue;
                const auto with = [&](char filler, char odd) {
                    QByteArray cell(n, filler);
                    cell[at] = odd;
                    return cell;
                };
                const std::string place = std::to_string(n) + " bytes, at " + std::to_string(at);
                // A control byte, shown as its picture: measured by the font, not summed.
                ForEachWidth(("control, " + place).c_str(),
                             [&](QTestData& row) { row << QByteArray(n, 'i') << with('i', '\x7f'); });
                // A tab among the widest printable bytes: wider than any printable cell of its length.
                ForEachWidth(("tab, " + place).c_str(),
                             [&](QTestData& row) { row << QByteArray(n, '@') << with('@', '\t'); });
                // A letter among digits: wider than any cell of digits of its length.
                ForEachWidth(("letter among digits, " + place).c_str(),
                             [&](QTestData& row) { row << QByteArray(n, '0') << with('0', 'W'); });
                // A space among the widest bytes, one more than the widest so far: counted once, it wins.
                ForEachWidth(("space among the widest, " + place).c_str(),
                             [&](QTestData& row) { row << QByteArray(n - 1, '@') << with('@', ' '); });
            }
        }
    }
    void oddByteAnywhereIsSeen()
    {
        QFETCH(int, width);
        QFETCH(QByteArray, best);
        QFETCH(QByteArray, odd);
        RowStore store;
        CellWidthMeter meter(ListFont(), VectorWidth(width));
        meter.Reset(3);
        for (const QByteArray& cell : {best, odd}) {
            const std::string text(cell.constData(), std::size_t(cell.size()));
            Append(store, meter, Join({text, text, text}));
        }
        CompareWithFont(meter, store);
    }

    void widestCellAfterFontAndColumnChanges_data()
    {
        QTest::addColumn<int>("width");
        ForEachWidth("new columns, then new fonts", [](QTestData&) {});
    }
    void widestCellAfterFontAndColumnChanges()
    {
        QFETCH(int, width);
        const Rows rows = MixedRows(3000, 3);
        RowStore store;
        CellWidthMeter meter(ListFont(), VectorWidth(width));
        meter.Reset(2);
        for (const std::string& row : rows)
            Append(store, meter, row);
        QCOMPARE(meter.WidestCell(store, 1), WidestByFont(meter, store, 1));
        QCOMPARE(meter.WidestCell(store, 2), -1);  // no such column yet
        meter.Reset(3);
        CompareWithFont(meter, store);
        QFont bigger = ListFont();
        bigger.setPointSizeF(bigger.pointSizeF() * 2.5);
        meter.SetFont(bigger);
        for (const std::string& row : MixedRows(500, 4))
            Append(store, meter, row);
        CompareWithFont(meter, store);
        QFont monospace = ListFont();
        monospace.setFamily("monospace");
        monospace.setStyleHint(QFont::Monospace);
        meter.SetFont(monospace);
        CompareWithFont(meter, store);
    }

    void rowsLookedAtOnThreadsGiveTheFontsWidths_data()
    {
        QTest::addColumn<int>("threads");
        QTest::addColumn<Rows>("rows");
        // Enough rows that each of the threads has a share of its own, and some with
        // cells that only the font can measure (those come last, after the others).
        const Rows mixed = MixedRows(80000, 3);
        Rows narrowLast = MixedRows(70000, 9);
        const Rows wide = NarrowAndWideRows();
        narrowLast.insert(narrowLast.begin(), wide.begin(), wide.end());
        for (const int threads : {1, 2, 3, 8}) {
            QTest::addRow("mixed, %d threads", threads) << threads << mixed;
            QTest::addRow("widest first, %d threads", threads) << threads << narrowLast;
        }
    }
    void rowsLookedAtOnThreadsGiveTheFontsWidths()
    {
        // Rows stored without being noted (as the window stores a search's rows)
        // are looked at when the widths are asked for, on up to that many threads.
        QFETCH(int, threads);
        QFETCH(Rows, rows);
        RowStore store;
        CellWidthMeter meter(ListFont());
        meter.SetThreads(threads);
        meter.Reset(3);
        for (const std::string& row : rows)
            QVERIFY(store.Append(row));
        CompareWithFont(meter, store);
        QVERIFY(meter.IsAdditive());
    }

    void forgottenRowsStartAfresh_data()
    {
        QTest::addColumn<int>("width");
        ForEachWidth("emptied", [](QTestData&) {});
    }
    void forgottenRowsStartAfresh()
    {
        QFETCH(int, width);
        RowStore store;
        CellWidthMeter meter(ListFont(), VectorWidth(width));
        meter.Reset(3);
        for (const std::string& row : MixedRows(1000, 5))
            Append(store, meter, row);
        CompareWithFont(meter, store);
        store.Clear();
        meter.ForgetRows();
        QCOMPARE(meter.WidestCell(store, 0), -1);
        Append(store, meter, Join({"x", "1", "y\n"}));
        CompareWithFont(meter, store);
    }
};

QTEST_MAIN(CellWidthMeterTest)
#include "CellWidthMeterTest.moc"
