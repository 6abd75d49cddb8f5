// The result list's row store: every field of every row read back exactly, with
// the first field found at the first separator or given by its length, rows
// appended or inserted, and a file's path kept once for its rows.
#include <QTest>
#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "search/RowSink.h"
#include "tests/reference/ReferenceSplit.h"
#include "ui/results/RowStore.h"

using namespace pelkin;

namespace {

std::string Bytes(const QByteArray& bytes)
{
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

// The fields a row is meant to have, by the reference split: the first `firstLength`
// bytes (or up to the first separator), then the rest split at every separator;
// empty past the last.
std::vector<std::string> MeantFields(const std::string& text, std::size_t firstLength, std::size_t count)
{
    std::vector<std::string> fields = firstLength != RowStore::FIRST_FIELD_FOUND
                                          ? reference::ReferenceFieldsGivenFirst(text, firstLength)
                                          : reference::ReferenceSplitFields(text);
    fields.resize(std::max(fields.size(), count));
    return fields;
}

std::vector<std::string> StoredFields(const RowStore& store, std::size_t row, std::size_t count)
{
    std::vector<std::string> fields;
    for (std::size_t field = 0; field < count; ++field)
        fields.emplace_back(store.Field(row, field));
    return fields;
}

}  // namespace

class RowStoreTest : public QObject {
    Q_OBJECT

private slots:
    void fieldsReadBackExactly_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::newRow("three fields") << QByteArray("/a/b.cpp\x01" "12\x01" "int x;\n");
        QTest::newRow("long") << QByteArray("/home/dev/src/some/rather/long/path/name.cpp\x01" "123456\x01"
                                            "\treturn value + count;\n");
        QTest::newRow("one field") << QByteArray("just one field");
        QTest::newRow("empty fields") << QByteArray("\x01\x01");
        QTest::newRow("leading separator") << QByteArray("\x01" "b");
        QTest::newRow("trailing separator") << QByteArray("a\x01");
        QTest::newRow("four fields") << QByteArray("a\x01" "b\x01" "c\x01" "d");
        QTest::newRow("line feeds") << QByteArray("a\nb\x01" "c\n\n");
        QTest::newRow("non-ASCII") << QByteArray("/home/j\xc3\xbcrgen/x\x01" "1\x01" "\xff\xfe y");
        QTest::newRow("far separators") << QByteArray(20000, 'p') + "\x01" + QByteArray(20000, '7') + "\x01" "line\n";
    }
    void fieldsReadBackExactly()
    {
        QFETCH(QByteArray, row);
        const std::string text = Bytes(row);
        RowStore store;
        QVERIFY(store.Append("before\x01" "1"));
        QVERIFY(store.Append(text));
        QVERIFY(store.Insert(1, text));
        QCOMPARE(store.Size(), std::size_t(3));
        for (std::size_t r : {1, 2})
            QCOMPARE(StoredFields(store, r, 6), MeantFields(text, RowStore::FIRST_FIELD_FOUND, 6));
        QCOMPARE(std::string(store.Field(0, 0)), std::string("before"));
        QCOMPARE(std::string(store.Field(0, 1)), std::string("1"));
    }

    void givenFirstFieldHoldsItsSeparators_data()
    {
        // A row given with its first field's length: that field holds every byte
        // up to there, separators included; the rest is split at every separator.
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("rest");
        QTest::addColumn<bool>("hasRest");
        QTest::newRow("plain path") << QByteArray("/a/b.cpp") << QByteArray("12\x01" "int x;\n") << true;
        QTest::newRow("separator in path") << QByteArray("/a\x01" "b.cpp") << QByteArray("12\x01" "int x;\n") << true;
        QTest::newRow("number's field in path")
            << QByteArray("/a\x01" "12\x01" "b.cpp") << QByteArray("7\x01" "x\x01" "y\n") << true;
        QTest::newRow("path of separators") << QByteArray("\x01\x01") << QByteArray("3\x01") << true;
        QTest::newRow("path ends in a separator") << QByteArray("a\x01") << QByteArray("5\x01" "z") << true;
        QTest::newRow("empty path") << QByteArray("") << QByteArray("1\x01" "x") << true;
        QTest::newRow("open failure") << QByteArray("Could not open file /q\x01r") << QByteArray() << false;
        QTest::newRow("open failure, line feed")
            << QByteArray("Could not open file /q\x01r\x01" "1\x01\n") << QByteArray() << false;
        QTest::newRow("path far in, separator in it")
            << QByteArray(10, 'p') + "\x01" + QByteArray(20000, 'q') << QByteArray("7\x01" "line\x01" "more\n") << true;
    }
    void givenFirstFieldHoldsItsSeparators()
    {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, rest);
        QFETCH(bool, hasRest);
        const std::string path = Bytes(first);
        const std::string text = hasRest ? path + FIELD_SEPARATOR + Bytes(rest) : path;
        for (const bool inserted : {false, true}) {
            RowStore store;
            QVERIFY(store.Append("before\x01" "1"));
            QVERIFY(store.Append("after\x01" "2"));
            QVERIFY(inserted ? store.Insert(1, text, path.size()) : store.Append(text, path.size()));
            QCOMPARE(StoredFields(store, inserted ? 1 : 2, 6), MeantFields(text, path.size(), 6));
            QCOMPARE(std::string(store.Field(inserted ? 2 : 1, 1)), std::string("2"));
        }
    }

    void lengthNotAtASeparatorIsNotTaken_data()
    {
        QTest::addColumn<int>("length");
        QTest::newRow("inside a field") << 1;
        QTest::newRow("beyond the end") << 10;
    }
    void lengthNotAtASeparatorIsNotTaken()
    {
        QFETCH(int, length);
        RowStore store;
        QVERIFY(store.Append("ab\x01" "c\x01" "d", std::size_t(length)));
        QCOMPARE(StoredFields(store, 0, 3), (std::vector<std::string>{"ab", "c", "d"}));
    }

    void rowsOfOneFileShareTheirPath()
    {
        // Runs of rows with the same first field keep it once, in the order the runs came.
        RowStore store;
        for (const char* row : {"/a\x01" "1\x01" "x", "/a\x01" "2\x01" "y", "/b\x01" "1\x01" "z", "/a\x01" "9\x01" "w"})
            QVERIFY(store.Append(row));
        QVERIFY(store.Append("/b\x01" "5", 2));
        QVERIFY(store.Insert(0, "/c"));
        QCOMPARE(store.FirstFieldCount(), std::size_t(5));
        QStringList firsts;
        for (std::size_t k = 0; k < store.FirstFieldCount(); ++k)
            firsts << QString::fromStdString(std::string(store.FirstField(k)));
        QCOMPARE(firsts, (QStringList{"/a", "/b", "/a", "/b", "/c"}));
        QStringList rows;
        for (std::size_t r = 0; r < store.Size(); ++r)
            rows << QString::fromStdString(std::string(store.Field(r, 0)) + ":" + std::string(store.Rest(r)));
        QCOMPARE(rows, (QStringList{"/c:", "/a:1\x01x", "/a:2\x01y", "/b:1\x01z", "/a:9\x01w", "/b:5"}));
    }

    void clearForgetsEveryRow()
    {
        RowStore store;
        for (int r = 0; r < 20000; ++r)
            QVERIFY(store.Append("/some/path/" + std::to_string(r / 10) + "\x01" + std::to_string(r) + "\x01" "line\n"));
        store.Clear();
        QCOMPARE(store.Size(), std::size_t(0));
        QCOMPARE(store.FirstFieldCount(), std::size_t(0));
        QVERIFY(store.Append("/x\x01" "1"));
        QCOMPARE(StoredFields(store, 0, 3), (std::vector<std::string>{"/x", "1", ""}));
        QCOMPARE(store.FirstFieldCount(), std::size_t(1));
    }

    // Tens of MiB of rows go through mappings large enough for their pages to be
    // faulted in ahead on another thread, emptied part way and filled again while that
    // thread may still be at work: every byte reads back as it was written.
    void largeStoresReadBackWhilePagesAreFaultedAhead()
    {
        RowStore store;
        for (int round = 0; round < 3; ++round) {
            const int rows = round == 1 ? 30000 : 200000;  // the middle round is emptied early
            for (int r = 0; r < rows; ++r)
                QVERIFY(store.Append(RowText(round, r)));
            for (int r = 0; r < rows; r += 997)
                QCOMPARE(std::string(store.Field(std::size_t(r), 2)), LineOf(round, r));
            QCOMPARE(std::string(store.Field(std::size_t(rows - 1), 2)), LineOf(round, rows - 1));
            store.Clear();
        }
    }

    // Rows laid out ahead, in runs of chunks as a search's threads make them, some
    // kept in their buffers and some copied, read back exactly as the same rows
    // appended one at a time, paths kept once as theirs are; a chunk's buffer reused
    // once it was handed on changes no row.
    void laidOutRowsReadBackAsAppended()
    {
        const std::vector<LaidOutRow> rows = LaidOutRows();
        RowStore appended;
        for (const LaidOutRow& row : rows)
            QVERIFY(appended.Append(row.text, row.firstLength));

        RowStore laidOut;
        std::size_t kept = 0;
        std::size_t r = 0;
        while (r < rows.size()) {
            // Chunks of every kind: full ones, small ones, and large buffers mostly unused.
            std::string chunk;
            chunk.reserve(r % 3 == 0 ? 64 * 1024 : 256 * 1024);
            const std::size_t fill = r % 3 == 0 ? 60 * 1024 : (r % 2 == 0 ? 20 * 1024 : 300);
            std::vector<std::pair<std::size_t, std::size_t>> runs;  // where each run starts, its rows
            std::size_t runStart = 0;
            std::size_t inRun = 0;
            while (r < rows.size() && chunk.size() < fill) {
                const bool sameFile = inRun > 0 && rows[r].file == rows[r - 1].file;
                QVERIFY(RowStore::LayOut(rows[r].text, rows[r].firstLength, sameFile, chunk));
                ++inRun;
                ++r;
                if (r % 37 == 0 || r == rows.size() || chunk.size() >= fill) {  // a run ends now and then
                    runs.emplace_back(runStart, inRun);
                    runStart = chunk.size();
                    inRun = 0;
                }
            }
            const std::string_view bytes = laidOut.KeepChunk(chunk);
            kept += chunk.empty();
            for (std::size_t k = 0; k < runs.size(); ++k) {
                const std::size_t end = k + 1 < runs.size() ? runs[k + 1].first : bytes.size();
                laidOut.AddLaidOut(bytes.substr(runs[k].first, end - runs[k].first), runs[k].second);
            }
            std::fill(chunk.begin(), chunk.end(), '?');  // a buffer not kept is used again
        }
        QVERIFY(kept > 0);
        QCOMPARE(laidOut.Size(), appended.Size());
        for (r = 0; r < rows.size(); ++r)
            QCOMPARE(StoredFields(laidOut, r, 5), StoredFields(appended, r, 5));
        QCOMPARE(laidOut.FirstFieldCount(), appended.FirstFieldCount());
        for (std::size_t k = 0; k < appended.FirstFieldCount(); ++k)
            QCOMPARE(laidOut.FirstField(k), appended.FirstField(k));

        laidOut.Clear();
        QCOMPARE(laidOut.Size(), std::size_t(0));
        QVERIFY(laidOut.Append("/x\x01" "1"));
        QCOMPARE(StoredFields(laidOut, 0, 2), (std::vector<std::string>{"/x", "1"}));
    }

    void layOutLeavesAnEmptyRow()
    {
        std::string out = "before";
        QVERIFY(!RowStore::LayOut("", 0, false, out));
        QCOMPARE(out, std::string("before"));
    }

private:
    struct LaidOutRow {
        std::string text;
        std::size_t firstLength;
        int file;  // rows of one file come together and share their first field
    };
    // Files of one to a few hundred rows: paths holding separators, rows of one field,
    // empty rests and long lines among them.
    static std::vector<LaidOutRow> LaidOutRows()
    {
        std::vector<LaidOutRow> rows;
        for (int file = 0; file < 400; ++file) {
            std::string path = "/tree/" + std::to_string(file % 7) + "/f" + std::to_string(file);
            if (file % 5 == 1)
                path += "\x01" "12\x01" "odd";
            if (file % 11 == 3)
                path.clear();
            const int count = 1 + (file * 37) % 300;
            for (int r = 0; r < count; ++r) {
                std::string text = path;
                if (file % 13 != 4) {
                    text += FIELD_SEPARATOR;  // in steps: gcc 12 warns wrongly on "\x01" + std::string
                    text += std::to_string(r + 1);
                    text += FIELD_SEPARATOR;
                    text += r % 17 == 0 ? std::string(3000 + r, 'L') : std::string(r % 90, char('a' + r % 26));
                    text += "\n";
                }
                if (!text.empty())  // an empty row is not kept at all
                    rows.push_back(LaidOutRow{text, path.size(), file});
            }
            if (file % 9 == 2)  // the same path laid out with its first field again: kept once all the same
                rows.push_back(LaidOutRow{path + "\x01" "1\x01" "x", path.size(), file + 1000});
        }
        return rows;
    }

    static std::string LineOf(int round, int r)
    {
        return std::string(40 + r % 150, char('a' + (r + round) % 26)) + std::to_string(r) + "\n";
    }
    static std::string RowText(int round, int r)
    {
        return "/tree/folder" + std::to_string(r / 40) + "/file.c\x01" + std::to_string(r) + "\x01" + LineOf(round, r);
    }
};

QTEST_APPLESS_MAIN(RowStoreTest)
#include "RowStoreTest.moc"
