// The rows' budget: the least room of what the system reports, each less its reserve,
// and a cgroup's room counted from its own limit and those above it.
#include <QtTest>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "tests/support/TempDir.h"
#include "ui/results/RowMemoryBudget.h"

using namespace pelkin;

namespace {

constexpr std::uint64_t MiB = std::uint64_t{1} << 20;

// What a room leaves once its reserve is kept back.
std::uint64_t Left(std::uint64_t room)
{
    // The part kept back grows with the room: a fixed RESERVE plus an eighth, so 8192 MiB gives up
    // 1024 MiB on top of RESERVE.
    const std::uint64_t reserve = RowMemoryBudget::RESERVE + room / 8;
    // The values are unsigned, so a room smaller than its reserve must be caught before
    // subtracting, or it would wrap to a huge budget.
    return room > reserve ? room - reserve : 0;
}

void Write(const std::string& path, const std::string& text)
{
    // The temporary stream truncates the file and closes it at the end of this statement, so a
    // reading made right after sees the new text whole.
    std::ofstream(path) << text;
}

}  // namespace

// Lets QFETCH and addColumn carry the struct in a QVariant; the macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(MemoryReadings)

class RowMemoryBudgetTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs this with the slot of the same name without _data, and runs that slot once for
    // each row added here.
    void leastRoomLessItsReserve_data();
    void leastRoomLessItsReserve();
    void cgroupRoomIsTheLeastOfItsOwnAndThoseAbove();
    void theSystemNowGivesABudget();
};

void RowMemoryBudgetTest::leastRoomLessItsReserve_data()
{
    QTest::addColumn<MemoryReadings>("readings");
    QTest::addColumn<quint64>("budget");
    // An unset reading sets no bound, and with none set no reserve is taken off either.
    QTest::newRow("nothing known: no limit") << MemoryReadings{} << quint64(SIZE_MAX);
    QTest::newRow("available") << MemoryReadings{.available = 8192 * MiB} << quint64(Left(8192 * MiB));
    QTest::newRow("less than the reserve") << MemoryReadings{.available = 100 * MiB} << quint64(0);
    QTest::newRow("cgroup below available")
        << MemoryReadings{.available = 8192 * MiB, .cgroupRoom = 1024 * MiB} << quint64(Left(1024 * MiB));
    QTest::newRow("address space used counts")
        << MemoryReadings{.available = 8192 * MiB, .addressLimit = 3072 * MiB, .addressUsed = 1024 * MiB}
        << quint64(Left(2048 * MiB));
    // 512 - 1024 would wrap in unsigned arithmetic; the room has to come out as 0.
    QTest::newRow("address space used beyond its limit")
        << MemoryReadings{.addressLimit = 512 * MiB, .addressUsed = 1024 * MiB} << quint64(0);
    // The address space leaves 3072 MiB and the data segment 1024 - 256 = 768 MiB, so the data
    // limit decides.
    QTest::newRow("data below the address space")
        << MemoryReadings{.available = 8192 * MiB, .addressLimit = 4096 * MiB, .addressUsed = 1024 * MiB,
                          .dataLimit = 1024 * MiB, .dataUsed = 256 * MiB}
        << quint64(Left(768 * MiB));
}

void RowMemoryBudgetTest::leastRoomLessItsReserve()
{
    QFETCH(MemoryReadings, readings);
    QFETCH(quint64, budget);
    QCOMPARE(quint64(RowMemoryBudget::From(readings)), budget);
}

void RowMemoryBudgetTest::cgroupRoomIsTheLeastOfItsOwnAndThoseAbove()
{
    test::TempDir root;
    const std::string top = root.Path() + "/app.slice";
    const std::string own = top + "/pelkin.scope";
    std::filesystem::create_directories(own);
    Write(top + "/memory.max", "1073741824\n");
    Write(top + "/memory.current", "536870912\n");
    Write(own + "/memory.max", "max\n");
    Write(own + "/memory.current", "104857600\n");
    // The scope's own "max" sets no limit, so the slice above decides: 1024 - 512 MiB.
    QCOMPARE(MemoryReadings::CgroupRoom(root.Path(), "/app.slice/pelkin.scope"), std::optional<std::uint64_t>(512 * MiB));
    Write(own + "/memory.max", "209715200\n");
    // Now the scope's own 200 - 100 MiB is less than the slice's 512 MiB.
    QCOMPARE(MemoryReadings::CgroupRoom(root.Path(), "/app.slice/pelkin.scope"), std::optional<std::uint64_t>(100 * MiB));
    // Used beyond its limit (reclaim pending): no room.
    Write(own + "/memory.current", "314572800\n");
    QCOMPARE(MemoryReadings::CgroupRoom(root.Path(), "/app.slice/pelkin.scope"), std::optional<std::uint64_t>(0));
    // No limit anywhere.
    QCOMPARE(MemoryReadings::CgroupRoom(root.Path(), "/"), std::optional<std::uint64_t>());
}

void RowMemoryBudgetTest::theSystemNowGivesABudget()
{
    // Whatever this machine has, the readings are there and the budget is below them.
    const MemoryReadings now = MemoryReadings::Read();
    // A failed QVERIFY returns from the slot, so the dereference below is reached only with a
    // value.
    QVERIFY(now.available.has_value());
    QVERIFY(now.addressUsed > 0);
    QVERIFY(now.dataUsed > 0);
    QVERIFY(RowMemoryBudget::From(now) < *now.available);
}

QTEST_GUILESS_MAIN(RowMemoryBudgetTest)
#include "RowMemoryBudgetTest.moc"
