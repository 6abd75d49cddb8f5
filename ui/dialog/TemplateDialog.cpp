#include "ui/dialog/TemplateDialog.h"

#include <algorithm>
#include <limits>

#include <QCheckBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTreeView>

#include "ui/dialog/AltSpaceGuard.h"
#include "ui/dialog/DataExchange.h"
#include "ui/dialog/FrameCentring.h"

namespace pelkin {

namespace {

// The letters whose average width is the horizontal dialog base unit.
constexpr const char* kAverageWidthSample = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// Static-control style bit that centres the picture in the control.
constexpr std::uint32_t kCenterImageStyle = 0x200;

// An application window is a normal top-level window to the window manager (a
// taskbar entry of its own, transient for nothing); every other template is a dialog.
Qt::WindowFlags WindowFlagsFor(const DialogTemplate& t)
{
    const Qt::WindowType type = (t.exStyle & EX_STYLE_OWN_TASKBAR_BUTTON) ? Qt::Window : Qt::Dialog;
    Qt::WindowFlags flags = type | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (t.style & STYLE_SYSTEM_MENU)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (t.style & STYLE_MINIMIZE_BUTTON)
        flags |= Qt::WindowMinimizeButtonHint;
    if (t.style & STYLE_MAXIMIZE_BUTTON)
        flags |= Qt::WindowMaximizeButtonHint;
    return flags;
}

}  // namespace

TemplateDialog::TemplateDialog(unsigned templateId, QWidget* parent)
    : QDialog(parent), m_nTemplateId(templateId)
{
}

TemplateDialog::TemplateDialog(const DialogTemplate& dialogTemplate, QWidget* parent)
    : QDialog(parent), m_nTemplateId(dialogTemplate.id), m_pTemplate(&dialogTemplate)
{
}

TemplateDialog::~TemplateDialog() = default;

int TemplateDialog::DoModal()
{
    if (!Create())
        return -1;
    if (windowType() == Qt::Window)
        return RunOwnLoop();
    return exec();
}

int TemplateDialog::RunOwnLoop()
{
    // An application window has no owner to block: it runs its own loop until it
    // ends, without being typed as modal to the window manager.
    setResult(0);
    QEventLoop loop;
    m_pOwnLoop = &loop;
    show();
    if (isVisible())
        loop.exec(QEventLoop::DialogExec);
    m_pOwnLoop = nullptr;
    return result();
}

void TemplateDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window without an owner is centred on the screen, frame included, when it first shows.
    if (!event->spontaneous() && !parentWidget() && !m_bShownBefore)
        new FrameCentring(*this);
    m_bShownBefore = true;
}

void TemplateDialog::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // Ended or hidden, not minimised: the loop that runs the window ends.
    if (m_pOwnLoop && !isVisible())
        m_pOwnLoop->quit();
}

bool TemplateDialog::Create()
{
    if (m_bCreated)
        return true;
    const DialogTemplate* dialogTemplate = m_pTemplate ? m_pTemplate : FindDialogTemplate(m_nTemplateId);
    if (!dialogTemplate)
        return false;
    BuildFromTemplate(*dialogTemplate);
    m_bCreated = true;
    if (OnInitDialog())
        FocusFirstTabStop();
    return true;
}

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

QRect TemplateDialog::DialogUnitsToPixels(int x, int y, int cx, int cy) const
{
    return QRect(x * m_nBaseUnitX / 4, y * m_nBaseUnitY / 8, cx * m_nBaseUnitX / 4, cy * m_nBaseUnitY / 8);
}

bool TemplateDialog::OnInitDialog()
{
    UpdateData(false);
    return true;
}

void TemplateDialog::DoDataExchange(DataExchange&)
{
}

QWidget* TemplateDialog::CreateControl(const ControlTemplate&)
{
    return nullptr;
}

void TemplateDialog::BuildFromTemplate(const DialogTemplate& t)
{
    const QFontMetrics metrics(font());
    const int sampleWidth = metrics.horizontalAdvance(QString::fromLatin1(kAverageWidthSample));
    m_nBaseUnitX = (sampleWidth / 26 + 1) / 2;
    m_nBaseUnitY = metrics.height();

    setWindowTitle(QString::fromUtf8(t.caption));
    setWindowFlags(WindowFlagsFor(t));
    setSizeGripEnabled(false);

    QWidget* previous = nullptr;
    QLabel* label = nullptr;  // the control just before, when it is a label
    for (const ControlTemplate& control : t.controls) {
        QWidget* widget = CreateControl(control);
        if (!widget)
            widget = MakeStandardControl(control);
        widget->setParent(this);
        widget->setGeometry(PlacedControlRect(t, control, *widget));
        if (label && TakesNameFromLabel(control.kind))
            NameByLabel(*widget, *label);
        label = control.kind == ControlKind::Static ? qobject_cast<QLabel*>(widget) : nullptr;
        // A default button registers with its dialog only once it is the dialog's child.
        if (auto* button = qobject_cast<QPushButton*>(widget); button && control.kind == ControlKind::DefPushButton)
            button->setDefault(true);
        widget->setProperty("controlId", control.id);
        if (control.id != -1) {
            widget->setObjectName(QStringLiteral("control%1").arg(control.id));
            m_controls.insert(control.id, widget);
        }
        widget->show();
        SendPendingResize(*widget);
        if (widget->focusPolicy() != Qt::NoFocus) {
            if (previous)
                setTabOrder(previous, widget);
            previous = widget;
        }
    }
    AddInitData(t);
    AltSpaceGuard::Protect(*this);

    const QRect client = DialogUnitsToPixels(0, 0, t.cx, t.cy);
    if (t.style & STYLE_RESIZABLE)
        resize(client.size());
    else
        setFixedSize(client.size());
}

QRect TemplateDialog::PlacedControlRect(const DialogTemplate& t, const ControlTemplate& control,
                                        const QWidget& widget) const
{
    QRect rect = DialogUnitsToPixels(control.x, control.y, control.cx, control.cy);
    // A drop-down list's template height includes the list; the closed box keeps its
    // own height, as far as the room above the next control below it allows.
    if (control.kind == ControlKind::ComboBox)
        rect.setHeight(std::min(widget.sizeHint().height(), RoomBelow(t, control)));
    // A check box shows its whole text even where the desktop's font runs wider than the template's.
    if (control.kind == ControlKind::CheckBox)
        rect.setWidth(std::max(rect.width(), widget.sizeHint().width()));
    return rect;
}

int TemplateDialog::RoomBelow(const DialogTemplate& t, const ControlTemplate& control) const
{
    const int top = DialogUnitsToPixels(0, control.y, 0, 0).y();
    int room = std::numeric_limits<int>::max();
    for (const ControlTemplate& other : t.controls) {
        const bool below = other.y > control.y;
        const bool overlapsSideways = other.x < control.x + control.cx && control.x < other.x + other.cx;
        if (below && overlapsSideways)
            room = std::min(room, DialogUnitsToPixels(0, other.y, 0, 0).y() - top);
    }
    return room;
}

bool TemplateDialog::TakesNameFromLabel(ControlKind kind)
{
    return kind == ControlKind::Edit || kind == ControlKind::ComboBox || kind == ControlKind::ListView ||
           kind == ControlKind::ListBox;
}

void TemplateDialog::NameByLabel(QWidget& control, QLabel& label)
{
    // A control without a text of its own is named by the label before it in the
    // template: the label's text without its mnemonic and its colon.
    label.setBuddy(&control);
    if (!control.accessibleName().isEmpty())
        return;
    QString name;
    const QString text = label.text();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        name += text[i];
    }
    name = name.trimmed();
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    control.setAccessibleName(name.trimmed());
}

void TemplateDialog::SendPendingResize(QWidget& widget)
{
    // Lets a control lay out its inside (scroll areas, headers) at its template size
    // before OnInitDialog works with it, as a control does that is created at its size.
    if (!widget.testAttribute(Qt::WA_PendingResizeEvent))
        return;
    QResizeEvent resize(widget.size(), QSize());
    QCoreApplication::sendEvent(&widget, &resize);
}

void TemplateDialog::FocusFirstTabStop()
{
    for (QWidget* widget = nextInFocusChain(); widget && widget != this; widget = widget->nextInFocusChain()) {
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && !widget->isHidden()) {
            widget->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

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
        const QRect r = DialogUnitsToPixels(0, 0, control.cx, control.cy);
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
    return new QWidget;
}

void TemplateDialog::AddInitData(const DialogTemplate& t)
{
    for (const DialogInitItem& item : t.initData) {
        auto* combo = qobject_cast<QComboBox*>(GetDlgItem(item.controlId));
        if (!combo || item.message != INIT_ADD_STRING)
            continue;
        // A sorted combo box puts each added string at its place, case ignored.
        const QString text = QString::fromUtf8(item.text);
        int index = 0;
        while (index < combo->count() && QString::compare(combo->itemText(index), text, Qt::CaseInsensitive) <= 0)
            ++index;
        combo->insertItem(index, text);
    }
}

}  // namespace pelkin
