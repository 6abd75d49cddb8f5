/*
 * Maps numeric identifiers to built-in resources through switches; an unknown identifier gives
 * null or an empty string.
 */
#include "ui/resources/Resources.h"

#include "ui/resources/AboutDialogTemplate.h"
#include "ui/resources/ResourceIds.h"
#include "ui/resources/SearchDialogTemplate.h"

namespace pelkin {

const DialogTemplate* FindDialogTemplate(unsigned id)
{
    switch (id) {
    // Callers receive the address of the template's own object and must not delete it.
    case IDD_ABOUT: return &AboutDialogTemplate();
    case IDD_SEARCH_DIALOG: return &SearchDialogTemplate();
    default:
        return nullptr;
    }
}

std::string LoadResourceString(unsigned id)
{
    switch (id) {
    case IDS_RESULT_COLUMNS:
        // The byte \001 separates the three column titles.
        return "File Name\001Line Number\001Line";
    case IDS_ABOUT_MENU:
        return "&About";
    default:
        return {};
    }
}

const MenuTemplate* FindMenuTemplate(unsigned id)
{
    switch (id) {
    default:
        return nullptr;
    }
}

}  // namespace pelkin
