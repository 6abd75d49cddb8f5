#pragma once

#include <memory>
#include <string>
#include <vector>

#include "search/SearchRun.h"
#include "tests/support/RecordingSink.h"

namespace pelkin {
class CResultList;
class CSearchDlg;
}  // namespace pelkin

namespace pelkin::test {

// Makes a main window and shows it, with its result list; false when either could
// not be had.
[[nodiscard]] bool ShowSearchDialog(std::unique_ptr<CSearchDlg>& dlg, CResultList*& list);

// Puts the request into the window's controls (its pattern must be one of the
// file-type list's items) and presses "&Find" with the mouse; the rows are then
// known to the view.
void SearchThroughWindow(CSearchDlg& dlg, const SearchRequest& request);

// The rows the list holds, as a RecordingSink would have received them by
// AddFileRow: every byte of each row, with the length of its first field.
RecordingSink ListedRows(const CResultList& list);

// The same rows with the length of the first field of a row that came by AddRow
// made explicit (up to its first separator), to be compared with ListedRows.
RecordingSink WithFirstFields(const RecordingSink& rows);

// Every column's width.
std::vector<int> ColumnWidths(const CResultList& list);

// The first row at which the two differ, readable; empty when they hold the same rows.
std::string FirstDifference(const RecordingSink& listed, const RecordingSink& expected);

}  // namespace pelkin::test
