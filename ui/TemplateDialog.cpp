/*
 * Builds Qt dialogs from templates whose positions are in font-relative dialog units. Create()
 * looks up the template, makes and places the controls in template order, fills the combo boxes,
 * runs OnInitDialog() and then sets the focus if that returned true. Subclasses step in through
 * CreateControl(), OnInitDialog() and DoDataExchange(). These are called from Create() and not
 * from the constructor, so the overrides and members of the subclass are ready by then.
 */
#include "ui/TemplateDialog.h"

#include <algorithm>

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>
#include <QTreeView>

#include "ui/DataExchange.h"

namespace pelkin {

namespace {

// The letters whose average width is the horizontal dialog base unit.
constexpr const char* kAverageWidthSample = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// Static-control style bit that centres the picture in the control.
constexpr std::uint32_t kCenterImageStyle = 0x200;

Qt::WindowFlags WindowFlagsFor(const DialogTemplate& t)
{
    // CustomizeWindowHint switches off the default title bar buttons, so only those the template's
    // style asks for appear.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (t.style & WS_SYSMENU)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (t.style & WS_MINIMIZEBOX)
        flags |= Qt::WindowMinimizeButtonHint;
    if (t.style & WS_MAXIMIZEBOX)
        flags |= Qt::WindowMaximizeButtonHint;
    return flags;
}

}  // namespace

TemplateDialog::TemplateDialog(unsigned templateId, QWidget* parent)
    : QDialog(parent), m_nTemplateId(templateId)
{
}

// Only the address is kept, so the template has to stay alive until Create() has run.
TemplateDialog::TemplateDialog(const DialogTemplate& dialogTemplate, QWidget* parent)
    : QDialog(parent), m_nTemplateId(dialogTemplate.id), m_pTemplate(&dialogTemplate)
{
}

TemplateDialog::~TemplateDialog() = default;

// Returns -1 when the template is not found, otherwise the result of exec().
int TemplateDialog::DoModal()
{
    if (!Create())
        return -1;
    return exec();
}

bool TemplateDialog::Create()
{
    if (m_bCreated)
        return true;
    const DialogTemplate* dialogTemplate = m_pTemplate ? m_pTemplate : FindDialogTemplate(m_nTemplateId);
    if (!dialogTemplate)
        return false;
    BuildFromTemplate(*dialogTemplate);
    // Set before OnInitDialog(), so that a Create() call made from there returns at once instead
    // of building the controls twice.
    m_bCreated = true;
    // An OnInitDialog() that has placed the focus itself returns false to keep it.
    if (OnInitDialog())
        FocusFirstTabStop();
    return true;
}

// Null for an unknown id, and for controls with id -1, which are not entered in the map.
QWidget* TemplateDialog::GetDlgItem(int controlId) const
{
    return m_controls.value(controlId).data();
}

bool TemplateDialog::UpdateData(bool saveAndValidate)
{
    DataExchange dx(*this, saveAndValidate);
    DoDataExchange(dx);
    return true;
}

// A horizontal unit is a quarter of the base width and a vertical one an eighth of the base
// height, rounded down. With base units 7 and 16, x = 10 gives 70 / 4 = 17 and cy = 14 gives 28.
// The base units must have been measured first, as BuildFromTemplate() does.
QRect TemplateDialog::MapDialogRect(int x, int y, int cx, int cy) const
{
    return QRect(x * m_nBaseUnitX / 4, y * m_nBaseUnitY / 8, cx * m_nBaseUnitX / 4, cy * m_nBaseUnitY / 8);
}

// Runs the first data exchange. An override that skips this version has to call UpdateData(false)
// itself if it needs one.
bool TemplateDialog::OnInitDialog()
{
    UpdateData(false);
    return true;
}

void TemplateDialog::DoDataExchange(DataExchange&)
{
}

// Null asks for the standard control. A widget returned by an override is given the dialog as its
// parent by BuildFromTemplate().
QWidget* TemplateDialog::CreateControl(const ControlTemplate&)
{
    return nullptr;
}

void TemplateDialog::BuildFromTemplate(const DialogTemplate& t)
{
    const QFontMetrics metrics(font());
    const int sampleWidth = metrics.horizontalAdvance(QString::fromLatin1(kAverageWidthSample));
    // Average width of the 52 letters, rounded to nearest: a sample 390 wide gives 390 / 26 = 15,
    // then 16 / 2 = 8 for an average of 7.5.
    m_nBaseUnitX = (sampleWidth / 26 + 1) / 2;
    m_nBaseUnitY = metrics.height();

    setWindowTitle(QString::fromUtf8(t.caption));
    setWindowFlags(WindowFlagsFor(t));
    setSizeGripEnabled(false);

    QWidget* previous = nullptr;
    for (const ControlTemplate& control : t.controls) {
        QWidget* widget = CreateControl(control);
        if (!widget)
            widget = MakeStandardControl(control);
        widget->setParent(this);
        widget->setGeometry(PlacedControlRect(control, *widget));
        // A default button registers with its dialog only once it is the dialog's child.
        if (auto* button = qobject_cast<QPushButton*>(widget); button && control.kind == ControlKind::DefPushButton)
            button->setDefault(true);
        widget->setProperty("controlId", control.id);
        // Several controls may carry -1, so it cannot serve as a key.
        if (control.id != -1) {
            widget->setObjectName(QStringLiteral("control%1").arg(control.id));
            m_controls.insert(control.id, widget);
        }
        // Clears the hidden mark, although the dialog itself is not on screen yet.
        // FocusFirstTabStop() passes over widgets that still have it.
        widget->show();
        SendPendingResize(*widget);
        // Chains the focusable controls in template order, which makes that the tab order.
        if (widget->focusPolicy() != Qt::NoFocus) {
            if (previous)
                setTabOrder(previous, widget);
            previous = widget;
        }
    }
    // Has to follow the loop, since it finds the combo boxes through m_controls.
    AddInitData(t);

    const QRect client = MapDialogRect(0, 0, t.cx, t.cy);
    // Only a dialog with a sizing frame can be resized by the user; otherwise the template's size
    // is fixed.
    if (t.style & WS_THICKFRAME)
        resize(client.size());
    else
        setFixedSize(client.size());
}

// Asks the widget for its size hint, so its text must be set before this is called.
QRect TemplateDialog::PlacedControlRect(const ControlTemplate& control, const QWidget& widget) const
{
    QRect rect = MapDialogRect(control.x, control.y, control.cx, control.cy);
    // A drop-down list's template height includes the list; the closed box keeps its own height.
    if (control.kind == ControlKind::ComboBox)
        rect.setHeight(widget.sizeHint().height());
    // A check box shows its whole text even where the desktop's font runs wider than the template's.
    if (control.kind == ControlKind::CheckBox)
        rect.setWidth(std::max(rect.width(), widget.sizeHint().width()));
    return rect;
}

void TemplateDialog::SendPendingResize(QWidget& widget)
{
    // Lets a control lay out its inside (scroll areas, headers) at its template size
    // before OnInitDialog works with it, as a control does that is created at its size.
    if (!widget.testAttribute(Qt::WA_PendingResizeEvent))
        return;
    // The invalid old size marks a first resize. sendEvent() delivers at once and does not take
    // ownership, so the event can live on the stack.
    QResizeEvent resize(widget.size(), QSize());
    QCoreApplication::sendEvent(&widget, &resize);
}

void TemplateDialog::FocusFirstTabStop()
{
    // The focus chain is a ring, so arriving back at the dialog means that no control qualified.
    for (QWidget* widget = nextInFocusChain(); widget && widget != this; widget = widget->nextInFocusChain()) {
        // Tests isHidden() and not isVisible(), because no child counts as visible until the
        // dialog is shown.
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && !widget->isHidden()) {
            widget->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

// The widget comes back without a parent, so the caller has to take ownership. A null text is
// treated as empty.
QWidget* TemplateDialog::MakeStandardControl(const ControlTemplate& control)
{
    const QString text = QString::fromUtf8(control.text ? control.text : "");
    switch (control.kind) {
    case ControlKind::Static: {
        auto* label = new QLabel(text);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return label;
    }
    case ControlKind::Icon: {
        auto* label = new QLabel;
        const QRect r = MapDialogRect(0, 0, control.cx, control.cy);
        label->setPixmap(QIcon(QStringLiteral(":/pelkin/icon/") + text).pixmap(32, 32));
        // An icon static shows its picture at the top-left unless it asks for centring.
        label->setAlignment((control.style & kCenterImageStyle) ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
        label->resize(r.size());
        return label;
    }
    case ControlKind::Edit:
        return new QLineEdit(text);
    case ControlKind::PushButton:
    case ControlKind::DefPushButton: {
        auto* button = new QPushButton(text);
        button->setAutoDefault(true);
        return button;
    }
    case ControlKind::CheckBox:
        return new QCheckBox(text);
    case ControlKind::ComboBox:
        return new QComboBox;
    case ControlKind::ListView:
        return new QTreeView;
    case ControlKind::GroupBox:
        return new QGroupBox(text);
    case ControlKind::ListBox:
        return new QListWidget;
    }
    // Reached for a kind without a case above; a bare widget keeps the result non-null, as
    // BuildFromTemplate() uses it unchecked.
    return new QWidget;
}

void TemplateDialog::AddInitData(const DialogTemplate& t)
{
    for (const DialogInitItem& item : t.initData) {
        auto* combo = qobject_cast<QComboBox*>(GetDlgItem(item.controlId));
        // The cast also gives null for an id without a control, so such entries are skipped like
        // those for other control types.
        if (!combo || item.message != CB_ADDSTRING_INIT)
            continue;
        // A sorted combo box puts each added string at its place, case ignored.
        const QString text = QString::fromUtf8(item.text);
        // Stops at the first item greater than the text, so equal texts stay in the order they
        // were added: "Beta" goes to index 1 between "alpha" and "Gamma".
        int index = 0;
        while (index < combo->count() && QString::compare(combo->itemText(index), text, Qt::CaseInsensitive) <= 0)
            ++index;
        combo->insertItem(index, text);
    }
}

}  // namespace pelkin
