/*
 * Carries values in the one direction fixed at construction, finding controls by identifier; if
 * there is none of the expected type, the member keeps its value.
 */
#include "ui/dialog/DataExchange.h"

#include <QAbstractButton>
#include <QLineEdit>

#include "ui/dialog/TemplateDialog.h"
#include "ui/paths/PathText.h"

namespace pelkin {

DataExchange::DataExchange(TemplateDialog& dialog, bool saveAndValidate)
    : m_bSaveAndValidate(saveAndValidate), m_dialog(dialog)
{
}

void DataExchange::Text(int controlId, std::string& value)
{
    auto* edit = qobject_cast<QLineEdit*>(m_dialog.GetDlgItem(controlId));
    if (!edit)
        return;
    if (!m_bSaveAndValidate) {
        edit->setText(DecodeBytes(value));
        return;
    }
    // Keep the member's own bytes while the control still shows exactly them.
    const QString shown = edit->text();
    // Both sides are compared as decoded text, so bytes that are not valid UTF-8 are replaced only
    // when the control shows something different from them.
    if (shown != DecodeBytes(value))
        value = shown.toUtf8().toStdString();
}

void DataExchange::Check(int controlId, bool& value)
{
    auto* button = qobject_cast<QAbstractButton*>(m_dialog.GetDlgItem(controlId));
    if (!button)
        return;
    if (m_bSaveAndValidate)
        value = button->isChecked();
    else
        button->setChecked(value);
}

}  // namespace pelkin
