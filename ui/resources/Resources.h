#pragma once

#include <cstdint>
#include <span>
#include <string>

// The program's resources: dialog templates, strings and menus, looked up by
// identifier. The tables themselves live beside this header.
namespace pelkin {

enum class ControlKind {
    Static,         // left-aligned static text
    Icon,           // static picture showing an icon resource (text holds its identifier)
    Edit,           // single-line edit box
    PushButton,
    DefPushButton,  // the dialog's default push button
    CheckBox,       // automatic check box
    ComboBox,       // drop-down list, sorted
    ListView,       // list view in report view
    GroupBox,
    ListBox,
};

// One control of a dialog template. Positions and sizes are in dialog units.
struct ControlTemplate {
    int id;
    ControlKind kind;
    const char* text;  // UTF-8
    int x, y, cx, cy;
    std::uint32_t style;  // the control's complete style word, as the template declares it
};

// One entry of a dialog's initialisation data: a string added to a list control.
struct DialogInitItem {
    int controlId;
    unsigned message;
    const char* text;
};

struct DialogTemplate {
    unsigned id;
    const char* caption;
    int x, y, cx, cy;  // dialog units
    std::uint32_t style;
    std::uint32_t exStyle;
    std::span<const ControlTemplate> controls;  // template order, which is the tab order
    std::span<const DialogInitItem> initData;
};

// Bits of a dialog template's style word that the dialogs act on.
inline constexpr std::uint32_t STYLE_RESIZABLE = 0x00040000;       // a sizing frame
inline constexpr std::uint32_t STYLE_MINIMIZE_BUTTON = 0x00020000;
inline constexpr std::uint32_t STYLE_MAXIMIZE_BUTTON = 0x00010000;
inline constexpr std::uint32_t STYLE_SYSTEM_MENU = 0x00080000;     // the window menu and close button

// Bit of the extended style word: a top-level window with a taskbar button of its own.
inline constexpr std::uint32_t EX_STYLE_OWN_TASKBAR_BUTTON = 0x00040000;

// The initialisation data's message number for "add this string to the combo box".
inline constexpr unsigned INIT_ADD_STRING = 0x0403;

// The dialog template with that identifier, or null.
const DialogTemplate* FindDialogTemplate(unsigned id);

// The string with that identifier as bytes; empty when there is none.
std::string LoadResourceString(unsigned id);

// One item of a pop-up menu; a null text is a separator.
struct MenuItemTemplate {
    unsigned commandId;
    const char* text;  // UTF-8, '&' marks the mnemonic
};

// One pop-up of a menu resource.
struct PopupTemplate {
    const char* text;
    std::span<const MenuItemTemplate> items;
};

// A menu resource: its pop-ups in order.
struct MenuTemplate {
    unsigned id;
    std::span<const PopupTemplate> popups;
};

// The menu resource with that identifier, or null (the program has none).
const MenuTemplate* FindMenuTemplate(unsigned id);

}  // namespace pelkin
