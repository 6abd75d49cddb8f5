#include "ui/resources/AboutDialogTemplate.h"

#include "ui/resources/MakerInfo.h"
#include "ui/resources/ResourceIds.h"

namespace pelkin {

namespace {

constexpr std::uint32_t kAboutStyle = 0x80C800C0;  // pop-up, caption, system menu, modal frame
constexpr std::uint32_t kDefPushButtonStyle = 0x50010001;
constexpr std::uint32_t kGroupStaticStyle = 0x50020000;
constexpr std::uint32_t kIconStyle = 0x50000003;

// The labels are wider than their texts need in the dialog font, so none is cut off.
constexpr ControlTemplate kAboutControls[] = {
    {IDOK, ControlKind::DefPushButton, "OK", 58, 70, 50, 14, kDefPushButtonStyle},
    {IDC_ABOUT_WEB, ControlKind::Static, kMakerWebAddress, 28, 36, 128, 8, kGroupStaticStyle},
    {IDC_ABOUT_MAIL, ControlKind::Static, kMakerMailAddress, 50, 48, 100, 8, kGroupStaticStyle},
    {NO_CONTROL_ID, ControlKind::Static, kNoticeLine, 43, 18, 115, 8, kGroupStaticStyle},
    {NO_CONTROL_ID, ControlKind::Static, "Pelkin Version 1.0", 48, 3, 90, 8, kGroupStaticStyle},
    {NO_CONTROL_ID, ControlKind::Icon, "128", 9, 6, 20, 20, kIconStyle},
};

constexpr DialogTemplate kAboutTemplate = {
    IDD_ABOUT, "About", 0, 0, 160, 87, kAboutStyle, 0, kAboutControls, {},
};

}  // namespace

const DialogTemplate& AboutDialogTemplate()
{
    return kAboutTemplate;
}

}  // namespace pelkin
