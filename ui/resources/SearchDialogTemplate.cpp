#include "ui/resources/SearchDialogTemplate.h"

#include "ui/resources/ResourceIds.h"

namespace pelkin {

namespace {

// Complete window styles of the controls, as the template stores them.
constexpr std::uint32_t kLabelStyle = 0x50020000;     // static, left-aligned, group
constexpr std::uint32_t kEditStyle = 0x50810080;      // border, tab stop, auto-scroll
constexpr std::uint32_t kFindStyle = 0x50010001;      // default push button, tab stop
constexpr std::uint32_t kBrowseStyle = 0x50010000;    // push button, tab stop
constexpr std::uint32_t kComboStyle = 0x50210103;     // drop-down list, sorted, vertical scroll
constexpr std::uint32_t kListStyle = 0x50810001;      // report view, border, tab stop
constexpr std::uint32_t kCheckBoxStyle = 0x50010003;  // automatic check box, tab stop

// Caption, system menu, resizable frame, minimise and maximise boxes, visible pop-up.
constexpr std::uint32_t kDialogStyle = 0x90CF0040;
constexpr std::uint32_t kDialogExStyle = 0x00040000;  // taskbar button

// Template order, which is the tab order. The combo box's height includes its drop-down list.
constexpr ControlTemplate kControls[] = {
    {NO_CONTROL_ID, ControlKind::Static, "Find What : ", 3, 8, 40, 8, kLabelStyle},
    {IDC_FIND_WHAT, ControlKind::Edit, "", 46, 4, 156, 12, kEditStyle},
    {IDC_FIND, ControlKind::DefPushButton, "&Find", 208, 4, 50, 14, kFindStyle},
    {NO_CONTROL_ID, ControlKind::Static, "File Types :", 3, 22, 37, 8, kLabelStyle},
    {IDC_FILE_TYPES, ControlKind::ComboBox, "", 46, 21, 156, 80, kComboStyle},
    {NO_CONTROL_ID, ControlKind::Static, "In Folder : ", 3, 42, 34, 8, kLabelStyle},
    {IDC_FOLDER, ControlKind::Edit, "", 46, 38, 156, 12, kEditStyle},
    {IDC_BROWSE, ControlKind::PushButton, "...", 208, 37, 50, 14, kBrowseStyle},
    {IDC_RESULTS, ControlKind::ListView, "List1", 0, 80, 262, 108, kListStyle},
    {IDC_MATCH_CASE, ControlKind::CheckBox, "Match Case", 6, 63, 54, 10, kCheckBoxStyle},
    {IDC_WHOLE_WORD, ControlKind::CheckBox, "Match whole word only", 69, 63, 89, 10, kCheckBoxStyle},
};

// The file-type items in their stored order; the sorted combo box lists them sorted.
constexpr DialogInitItem kInitData[] = {
    {IDC_FILE_TYPES, INIT_ADD_STRING, "*.*"},
    {IDC_FILE_TYPES, INIT_ADD_STRING, "*.java"},
    {IDC_FILE_TYPES, INIT_ADD_STRING, "*.cpp"},
    {IDC_FILE_TYPES, INIT_ADD_STRING, "*.h"},
};

constexpr DialogTemplate kSearchDialog{
    IDD_SEARCH_DIALOG, "Pelkin", 0, 0, 262, 198, kDialogStyle, kDialogExStyle, kControls, kInitData,
};

}  // namespace

const DialogTemplate& SearchDialogTemplate()
{
    return kSearchDialog;
}

}  // namespace pelkin
