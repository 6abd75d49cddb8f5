/*
 * Looks up dialog templates and strings by numeric id; an unknown id gives a null pointer or an
 * empty string, which callers have to expect.
 */
#include "app/Resources.h"

#include "app/AboutDialogTemplate.h"
#include "app/ResourceIds.h"

namespace pelkin {

const DialogTemplate* FindDialogTemplate(unsigned id)
{
    switch (id) {
    case IDD_ABOUT:
        return &AboutDialogTemplate();
    default:
        return nullptr;
    }
}

std::string LoadResourceString(unsigned id)
{
    switch (id) {
    case IDS_RESULT_COLUMNS:
        return "File Name\001Line Number\001Line";
    case IDS_ABOUT_MENU:
        return "&About";
    default:
        return {};
    }
}

}  // namespace pelkin
