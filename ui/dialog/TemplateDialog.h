#pragma once

#include <QDialog>
#include <QHash>
#include <QPointer>

#include "ui/resources/Resources.h"

class QEventLoop;
class QLabel;

namespace pelkin {

class DataExchange;

// The template layer. Each dialog of the program is declared as a table (ui/resources):
// its controls with identifier, kind, text, rectangle in dialog units and style word.
// Building the window from that table, rather than from a Qt layout, keeps what the
// rest of the program relies on: every control stands exactly where the table puts it,
// scaled by the dialog font; the tab order is the table's order; code finds a control by
// its identifier; and the anchored base measures its offsets from those rectangles.
//
// A dialog built from one of the program's dialog templates: the controls are
// created in template (and tab) order at their template rectangles, converted
// from dialog units to pixels by the dialog font, and looked up by identifier.
class TemplateDialog : public QDialog {
    Q_OBJECT

public:
    explicit TemplateDialog(unsigned templateId, QWidget* parent = nullptr);
    ~TemplateDialog() override;

    // Builds the window (once) and runs the modal loop until the dialog closes.
    // Returns the dialog's result, or -1 at once when its template does not exist.
    // A top-level window (EX_STYLE_OWN_TASKBAR_BUTTON) blocks no other window while it runs.
    int DoModal();

    // Builds the controls from the template and runs OnInitDialog, once; later
    // calls do nothing. False when the template does not exist.
    bool Create();

    // The control with that identifier, or null.
    QWidget* GetDlgItem(int controlId) const;

    // Moves all values between the controls and the members (DoDataExchange).
    bool UpdateData(bool saveAndValidate = true);

    unsigned TemplateId() const { return m_nTemplateId; }
    bool IsCreated() const { return m_bCreated; }

    // Dialog units to pixels by the dialog font, as the templates are laid out.
    QRect DialogUnitsToPixels(int x, int y, int cx, int cy) const;

protected:
    // A dialog built from a template that the caller supplies and keeps alive
    // for the dialog's lifetime (dialogs that are not in the resource tables).
    explicit TemplateDialog(const DialogTemplate& dialogTemplate, QWidget* parent = nullptr);

    // Runs once the controls exist; the base performs the first exchange into the controls.
    // True puts the focus on the first control with a tab stop.
    virtual bool OnInitDialog();
    virtual void DoDataExchange(DataExchange& dx);

    // Lets a dialog supply its own widget for a template control (a member
    // object such as the result list); null makes the standard widget.
    virtual QWidget* CreateControl(const ControlTemplate& control);

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int RunOwnLoop();
    void BuildFromTemplate(const DialogTemplate& dialogTemplate);
    QWidget* MakeStandardControl(const ControlTemplate& control);
    QRect PlacedControlRect(const DialogTemplate& t, const ControlTemplate& control, const QWidget& widget) const;
    // Pixels from the control's top to the nearest control below it that it overlaps sideways.
    int RoomBelow(const DialogTemplate& t, const ControlTemplate& control) const;
    static bool TakesNameFromLabel(ControlKind kind);
    static void NameByLabel(QWidget& control, QLabel& label);
    static void SendPendingResize(QWidget& widget);
    void FocusFirstTabStop();
    void AddInitData(const DialogTemplate& dialogTemplate);

    const unsigned m_nTemplateId;
    const DialogTemplate* const m_pTemplate = nullptr;
    bool m_bCreated = false;
    int m_nBaseUnitX = 0;
    int m_nBaseUnitY = 0;
    QHash<int, QPointer<QWidget>> m_controls;
    QEventLoop* m_pOwnLoop = nullptr;  // while an application window runs
    bool m_bShownBefore = false;
};

}  // namespace pelkin
