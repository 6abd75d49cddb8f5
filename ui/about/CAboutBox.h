#pragma once

#include "ui/about/CLinkLabel.h"
#include "ui/dialog/TemplateDialog.h"

namespace pelkin {

// The About box: the program's icon, name and version, the notice line and the
// maker's two links. OK, Escape and the close box end it.
class CAboutBox : public TemplateDialog {
    Q_OBJECT

public:
    // The parent (may be null) is the window the box is modal over.
    explicit CAboutBox(QWidget* parent = nullptr);
    ~CAboutBox() override;

    CLinkLabel m_linkMail;
    CLinkLabel m_linkWeb;

protected:
    void DoDataExchange(DataExchange& dx) override;
    QWidget* CreateControl(const ControlTemplate& control) override;

private:
    // OK ends the box, as a dialog's OK does.
    QWidget* MakeOkButton(const ControlTemplate& control);
};

}  // namespace pelkin
