/*
 * Drives the search window through its own controls and turns the rows its list holds into a
 * RecordingSink, to be compared with rows a search gave directly. ListedRows gives every row an
 * explicit first-field length, so expected rows go through WithFirstFields before FirstDifference,
 * which compares lengths as well as text.
 */
#include "tests/support_ui/WindowSearchSteps.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <sstream>

#include "ui/CSearchDlg.h"
#include "ui/paths/PathText.h"
#include "ui/resources/ResourceIds.h"
#include "ui/results/CResultList.h"
#include "ui/results/ResultModel.h"

namespace pelkin::test {

bool ShowSearchDialog(std::unique_ptr<CSearchDlg>& dlg, CResultList*& list)
{
    // The caller owns the window from here on, also when a later step returns false.
    dlg = std::make_unique<CSearchDlg>(nullptr);
    if (!dlg->Create())
        return false;
    dlg->show();
    if (!QTest::qWaitForWindowExposed(dlg.get()))
        return false;
    list = qobject_cast<CResultList*>(dlg->GetDlgItem(IDC_RESULTS));
    return list != nullptr;
}

void SearchThroughWindow(CSearchDlg& dlg, const SearchRequest& request)
{
    qobject_cast<QLineEdit*>(dlg.GetDlgItem(IDC_FIND_WHAT))->setText(DecodeBytes(request.findText));
    qobject_cast<QLineEdit*>(dlg.GetDlgItem(IDC_FOLDER))->setText(DecodeBytes(request.folder));
    auto* types = qobject_cast<QComboBox*>(dlg.GetDlgItem(IDC_FILE_TYPES));
    // For a pattern the list lacks, findText gives -1, which would leave the box without a current
    // item.
    types->setCurrentIndex(types->findText(QString::fromStdString(request.pattern)));
    qobject_cast<QCheckBox*>(dlg.GetDlgItem(IDC_MATCH_CASE))->setChecked(request.matchCase);
    qobject_cast<QCheckBox*>(dlg.GetDlgItem(IDC_WHOLE_WORD))->setChecked(request.wholeWord);
    // mouseClick delivers the press and the release before it returns, so the flush below comes
    // after the button's handler.
    QTest::mouseClick(qobject_cast<QPushButton*>(dlg.GetDlgItem(IDC_FIND)), Qt::LeftButton);
    qobject_cast<CResultList*>(dlg.GetDlgItem(IDC_RESULTS))->FlushPendingRows();
}

RecordingSink ListedRows(const CResultList& list)
{
    const RowStore& store = qobject_cast<const ResultModel*>(list.model())->Store();
    RecordingSink listed;
    for (std::size_t row = 0; row < store.Size(); ++row) {
        const std::string_view first = store.Field(row, 0);
        const std::string_view rest = store.Rest(row);
        std::string text(first);
        // The separator belongs to neither part and is put back between them: "a.txt" and "7"
        // become one row with a first field of 5. A row with nothing after its first field gets
        // none.
        if (!rest.empty())
            text.append(1, FIELD_SEPARATOR).append(rest);
        listed.AddFileRow(text, first.size());
    }
    return listed;
}

RecordingSink WithFirstFields(const RecordingSink& rows)
{
    RecordingSink explicitRows;
    for (std::size_t i = 0; i < rows.rows.size(); ++i) {
        const std::string& text = rows.rows[i];
        const std::size_t length = rows.firstFieldLengths[i];
        // A row without a separator is all first field: find gives npos, the largest value, and
        // min turns it into the text's size. "ab|c" gives 2 and "ab" gives 2 as well.
        explicitRows.AddFileRow(text, length != std::string::npos ? length : std::min(text.find(FIELD_SEPARATOR), text.size()));
    }
    return explicitRows;
}

std::vector<int> ColumnWidths(const CResultList& list)
{
    std::vector<int> widths;
    for (int column = 0; column < list.GetColumnCount(); ++column)
        widths.push_back(list.GetColumnWidth(column));
    return widths;
}

std::string FirstDifference(const RecordingSink& listed, const RecordingSink& expected)
{
    const std::size_t common = std::min(listed.rows.size(), expected.rows.size());
    std::size_t row = 0;
    while (row < common && listed.rows[row] == expected.rows[row] &&
           listed.firstFieldLengths[row] == expected.firstFieldLengths[row])
        ++row;
    // The loop also stops where the shorter list ends. With 3 rows against 5 and the first three
    // alike, row is 3, and the message shows "(no row)" against the expected row 3.
    if (row == common && listed.rows.size() == expected.rows.size())
        return "";
    const auto show = [](std::ostream& out, const RecordingSink& rows, std::size_t at) {
        if (at < rows.rows.size())
            out << '"' << Readable(rows.rows[at]) << "\" (first field " << rows.firstFieldLengths[at] << ')';
        else
            out << "(no row)";
    };
    std::ostringstream out;
    out << listed.rows.size() << " rows against " << expected.rows.size() << "; row " << row << " is ";
    show(out, listed, row);
    out << ", expected ";
    show(out, expected, row);
    return out.str();
}

}  // namespace pelkin::test
