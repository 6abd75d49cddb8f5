#pragma once

#include <string>

namespace pelkin {

class TemplateDialog;

// Moves values between a dialog's controls and its members, without validation.
// Texts travel as bytes: a member's bytes survive a round trip through a control
// that the user has not edited, also when they are not valid UTF-8.
class DataExchange {
public:
    DataExchange(TemplateDialog& dialog, bool saveAndValidate);

    // True: from the controls into the members; false: from the members into the controls.
    const bool m_bSaveAndValidate;

    void Text(int controlId, std::string& value);
    void Check(int controlId, bool& value);

private:
    TemplateDialog& m_dialog;
};

}  // namespace pelkin
