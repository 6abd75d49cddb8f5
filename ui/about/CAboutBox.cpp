/*
 * Fills an About dialog from its template, replacing three of the standard controls: two link
 * labels that are members of the dialog, and an OK button that closes it. The labels get their
 * texts in CreateControl() and are attached later, in the data exchange.
 */
#include "ui/about/CAboutBox.h"

#include <QPushButton>

#include "ui/resources/ResourceIds.h"

namespace pelkin {

CAboutBox::CAboutBox(QWidget* parent) : TemplateDialog(IDD_ABOUT, parent)
{
}

CAboutBox::~CAboutBox() = default;

void CAboutBox::DoDataExchange(DataExchange& dx)
{
    TemplateDialog::DoDataExchange(dx);
    // The first exchange attaches each label, which fixes its target.
    m_linkMail.Attach();
    m_linkWeb.Attach();
}

QWidget* CAboutBox::CreateControl(const ControlTemplate& control)
{
    if (control.id == IDOK)
        return MakeOkButton(control);
    // The labels are members that also become children of the dialog. They are destroyed before
    // the QWidget base deletes its children, and leave the child list as they go, so they are not
    // deleted twice.
    CLinkLabel* label = nullptr;
    if (control.id == IDC_ABOUT_MAIL)
        label = &m_linkMail;
    else if (control.id == IDC_ABOUT_WEB)
        label = &m_linkWeb;
    if (!label)
        return nullptr;
    label->setText(QString::fromUtf8(control.text ? control.text : ""));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QWidget* CAboutBox::MakeOkButton(const ControlTemplate& control)
{
    auto* button = new QPushButton(QString::fromUtf8(control.text));
    button->setAutoDefault(true);
    button->setDefault(true);
    // The standard buttons of TemplateDialog come without a click connection, so OK needs one of
    // its own.
    connect(button, &QPushButton::clicked, this, &QDialog::accept);
    return button;
}

}  // namespace pelkin
