// The window lists exactly the rows of the one-thread search, byte for byte and in
// its order, with its columns sized the same, whatever number of threads the search
// under "&Find" runs on: on generated trees of every kind (names of any bytes, links
// in every arrangement, special files, entries nobody may read), as root and as the
// unprivileged user nobody, and on a tree 3,000 folders deep.
#include <grp.h>
#include <sys/types.h>
#include <unistd.h>

#include <QtTest>

#include <memory>
#include <string>
#include <vector>

#include "search/SearchRun.h"
#include "tests/hostile/TreeBuilder.h"
#include "tests/parallel/RandomTree.h"
#include "tests/support/ParallelOracle.h"
#include "tests/support/RecordingSink.h"
#include "tests/support/TempDir.h"
#include "tests/support_ui/WindowSearchSteps.h"
#include "ui/CSearchDlg.h"
#include "ui/resources/ResourceIds.h"
#include "ui/results/CResultList.h"

using namespace pelkin;

namespace {

constexpr gid_t kNobody = 65534;

// Searches of a generated tree that the window can be given: its find texts
// typed, its patterns among the file-type list's items.
std::vector<SearchRequest> WindowRequests(const std::string& root, unsigned seed)
{
    struct Inputs {
        const char* findText;
        const char* pattern;
        bool matchCase;
        bool wholeWord;
    };
    static const Inputs inputs[] = {
        {"needle", "*.*", false, false}, {"NEEDLE", "*.*", true, false}, {"needle", "*.*", false, true},
        {"\xC3\xA9", "*.*", false, false}, {"x", "*.h", false, false},     {"deep", "*.*", false, false},
    };
    std::vector<SearchRequest> requests;
    for (unsigned i = 0; i < 2; ++i) {
        const Inputs& chosen = inputs[(seed + i * 3) % std::size(inputs)];
        SearchRequest request;
        request.findText = chosen.findText;
        request.folder = (seed + i) % 2 == 0 ? root : root + "/";
        request.pattern = chosen.pattern;
        request.matchCase = chosen.matchCase;
        request.wholeWord = chosen.wholeWord;
        requests.push_back(request);
    }
    return requests;
}

// While it lives, the process acts as nobody towards files (all of its threads,
// those started later included); as any other user it changes nothing.
class ActingAsNobody {
public:
    ActingAsNobody()
    {
        if (geteuid() != 0)
            return;
        m_groups.resize(static_cast<std::size_t>(std::max(getgroups(0, nullptr), 0)));
        m_groups.resize(static_cast<std::size_t>(std::max(getgroups(static_cast<int>(m_groups.size()), m_groups.data()), 0)));
        m_bActing = setgroups(0, nullptr) == 0 && setegid(kNobody) == 0 && seteuid(kNobody) == 0;
    }
    ~ActingAsNobody()
    {
        if (geteuid() != 0 && seteuid(0) == 0) {
            const bool groupBack = setegid(0) == 0;
            const bool groupsBack = setgroups(m_groups.size(), m_groups.data()) == 0;
            if (!groupBack || !groupsBack)
                qWarning("could not take back root's groups");
        }
    }
    ActingAsNobody(const ActingAsNobody&) = delete;
    ActingAsNobody& operator=(const ActingAsNobody&) = delete;
    bool Acting() const { return m_bActing || geteuid() != 0; }

private:
    std::vector<gid_t> m_groups;
    bool m_bActing = false;
};

}  // namespace

class ParallelFindTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void rowsAreThoseOfOneThread_data();
    void rowsAreThoseOfOneThread();
    void deepTreeRowsAreThoseOfOneThread();
    void manyRowsAreThoseOfOneThread();

private:
    void CompareWithOneThread(const SearchRequest& request);

    std::unique_ptr<test::TempDir> m_scratch;
    std::unique_ptr<CSearchDlg> m_dlg;
    CResultList* m_list = nullptr;
};

void ParallelFindTest::init()
{
    m_scratch = std::make_unique<test::TempDir>("/tmp");
    QVERIFY(test::ShowSearchDialog(m_dlg, m_list));
    m_dlg->resize(900, 600);
}

void ParallelFindTest::cleanup()
{
    m_dlg.reset();
    m_scratch.reset();
}

// The window's one-thread search lists exactly RunSearch's rows; with every other
// thread count it lists those again, with the same column widths.
void ParallelFindTest::CompareWithOneThread(const SearchRequest& request)
{
    test::RecordingSink engine;
    RunSearch(request, engine);
    const test::RecordingSink expected = test::WithFirstFields(engine);

    m_dlg->SetSearchThreads(1);
    test::SearchThroughWindow(*m_dlg, request);
    const std::string oneThread = test::FirstDifference(test::ListedRows(*m_list), expected);
    QVERIFY2(oneThread.empty(), ("one thread: " + oneThread).c_str());
    const std::vector<int> widths = test::ColumnWidths(*m_list);

    for (const int threads : test::ORACLE_THREADS) {
        m_dlg->SetSearchThreads(threads);
        test::SearchThroughWindow(*m_dlg, request);
        const std::string difference = test::FirstDifference(test::ListedRows(*m_list), expected);
        QVERIFY2(difference.empty(), (std::to_string(threads) + " threads: " + difference).c_str());
        QVERIFY2(test::ColumnWidths(*m_list) == widths, (std::to_string(threads) + " threads: other widths").c_str());
    }
}

void ParallelFindTest::rowsAreThoseOfOneThread_data()
{
    QTest::addColumn<unsigned>("seed");
    QTest::addColumn<bool>("asNobody");
    for (unsigned seed = 1; seed <= 8; ++seed) {
        QTest::addRow("as root, tree %u", seed) << seed << false;
        QTest::addRow("as nobody, tree %u", seed) << seed << true;
    }
}

void ParallelFindTest::rowsAreThoseOfOneThread()
{
    QFETCH(unsigned, seed);
    QFETCH(bool, asNobody);
    const std::string root = m_scratch->MakeDir("root");
    test::BuildRandomTree(root, seed);
    std::unique_ptr<ActingAsNobody> nobody;
    if (asNobody) {
        nobody = std::make_unique<ActingAsNobody>();
        if (!nobody->Acting())
            QSKIP("cannot act as nobody here");
    }
    for (const SearchRequest& request : WindowRequests(root, seed))
        CompareWithOneThread(request);
}

void ParallelFindTest::deepTreeRowsAreThoseOfOneThread()
{
    const std::string root = m_scratch->MakeDir("root");
    hostile::BuildDeepChain(root, 3000, "d", "f.txt", "a needle\nnothing\n");
    SearchRequest request;
    request.findText = "needle";
    request.folder = root;
    request.pattern = "*.*";
    CompareWithOneThread(request);
    QCOMPARE(m_list->GetItemCount(), 3000);
}

// Files of thousands of rows, so that the rows the threads lay out fill whole chunks,
// which the list keeps; lines longer than a chunk and paths holding the separator among them.
void ParallelFindTest::manyRowsAreThoseOfOneThread()
{
    const std::string root = m_scratch->MakeDir("root");
    for (int file = 0; file < 24; ++file) {
        std::string lines;
        for (int row = 0; row < 500 * (file % 6 + 1); ++row) {
            lines += row % 3 == 0 ? "hay\n" : "a needle " + std::string(std::size_t(row % 200), char('a' + row % 26));
            if (row == 700)
                lines += std::string(100000, 'L');
            lines += '\n';
        }
        std::string name = file % 4 == 1 ? "odd\x01" "7\x01" "name" : "f";
        name += std::to_string(file);
        m_scratch->WriteFile("root/" + name + ".txt", lines);
    }
    SearchRequest request;
    request.findText = "needle";
    request.folder = root;
    request.pattern = "*.*";
    CompareWithOneThread(request);
    QVERIFY(m_list->GetItemCount() > 20000);
}

QTEST_MAIN(ParallelFindTest)
#include "tst_parallelfind.moc"
