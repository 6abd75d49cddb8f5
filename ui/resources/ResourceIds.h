#pragma once

// Identifiers shared by the dialog templates, the string table and the code.
namespace pelkin {

// A control that the code never looks up, such as a label.
inline constexpr int NO_CONTROL_ID = -1;
// The buttons and keys that accept and dismiss a dialog.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

// Main search dialog.
inline constexpr unsigned IDD_SEARCH_DIALOG = 102;
inline constexpr int IDC_FIND_WHAT = 1000;
inline constexpr int IDC_FIND = 1001;
inline constexpr int IDC_FOLDER = 1002;
inline constexpr int IDC_BROWSE = 1003;
inline constexpr int IDC_RESULTS = 1004;
inline constexpr int IDC_FILE_TYPES = 1005;
inline constexpr int IDC_MATCH_CASE = 1006;
inline constexpr int IDC_WHOLE_WORD = 1007;

// About box.
inline constexpr unsigned IDD_ABOUT = 130;
inline constexpr int IDC_ABOUT_WEB = 1003;
inline constexpr int IDC_ABOUT_MAIL = 1004;

// Strings.
inline constexpr unsigned IDS_RESULT_COLUMNS = 1;
inline constexpr unsigned IDS_ABOUT_MENU = 2;

// Icon and cursor.
inline constexpr unsigned IDI_MAIN = 128;
inline constexpr unsigned IDC_HAND_CURSOR = 130;

// System-menu command appended by the main dialog.
inline constexpr unsigned IDM_ABOUT = 0x0010;

}  // namespace pelkin
