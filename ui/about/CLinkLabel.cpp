/*
 * Shows a text label as a link and hands its target to the desktop's opener on a mouse release, a
 * key or a screen reader's press, all of which end in OnLButtonUp. Mouse input does not come
 * through the label's own mouse handlers: showEvent puts an event filter on the native window, and
 * eventFilter passes moves and releases on in the label's coordinates. Moves set m_bHover, from
 * which CtlColor picks the colour that paintEvent draws with. Attach has to run after the text is
 * set, because it copies the text into the target, which is empty until then.
 */
#include "ui/about/CLinkLabel.h"

#include <QAccessible>
#include <QApplication>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QStyle>
#include <QWindow>

#include "ui/resources/ResourceIds.h"
#include "ui/resources/ResourceImages.h"

#include "ui/about/LinkLabelAccessible.h"
#include "ui/paths/PathText.h"

namespace pelkin {

namespace {

bool IsMailAddress(const QString& text)
{
    // Exactly one @ with something on both sides, and no space, slash, colon, ? or #: "a@b"
    // matches, "a/b@c" does not.
    static const QRegularExpression address(QStringLiteral("^[^@\\s/:?#]+@[^@\\s/:?#]+$"));
    return address.match(text).hasMatch();
}

}  // namespace

CLinkLabel::CLinkLabel(QWidget* parent)
    : QLabel(parent),
      m_crLink(0, 0, 255),
      m_crHover(QApplication::palette().color(QPalette::Highlight)),
      m_hCursor(LoadResourceCursor(IDC_HAND_CURSOR))
{
    setTextFormat(Qt::PlainText);
    setAutoFillBackground(false);
    // Tab reaches the link as it reaches a button; a click does not move the focus.
    setFocusPolicy(Qt::TabFocus);
    // Qt ignores a factory that is already installed, so repeating this for every label adds
    // nothing.
    QAccessible::installFactory(&LinkLabelAccessible::Create);
}

CLinkLabel::~CLinkLabel() = default;

void CLinkLabel::Attach()
{
    if (m_bAttached)
        return;
    m_bAttached = true;
    PreSubclassWindow();
}

void CLinkLabel::PreSubclassWindow()
{
    // The label needs nothing to receive the mouse: it follows its window's pointer.
    m_strTarget = text().toUtf8().toStdString();
}

QColor CLinkLabel::CtlColor() const
{
    return m_bHover ? m_crHover : m_crLink;
}

bool CLinkLabel::OnSetCursor()
{
    if (!m_hCursor)
        return false;
    setCursor(*m_hCursor);
    return true;
}

QUrl CLinkLabel::TargetUrl(const std::string& target)
{
    const QString text = DecodeBytes(target);
    const QUrl url(text, QUrl::TolerantMode);
    if (!url.scheme().isEmpty())
        return url;
    // Tested before fromUserInput, which would read "a@b" as a web address with the user name a.
    if (IsMailAddress(text))
        return QUrl(QStringLiteral("mailto:") + text, QUrl::TolerantMode);
    return QUrl::fromUserInput(text);
}

void CLinkLabel::enterEvent(QEnterEvent* event)
{
    OnSetCursor();
    QLabel::enterEvent(event);
}

void CLinkLabel::showEvent(QShowEvent* event)
{
    QLabel::showEvent(event);
    QWindow* window = this->window()->windowHandle();
    // A label shown again in the same native window keeps its filter; in another window the filter
    // moves, so that one window at a time is followed.
    if (window == m_watchedWindow)
        return;
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    m_watchedWindow = window;
    if (window)
        window->installEventFilter(this);
}

void CLinkLabel::hideEvent(QHideEvent* event)
{
    // No move is handled while the label is hidden, so a hover left set here would still colour it
    // when it shows again.
    if (m_bHover)
        LeaveOver();
    QLabel::hideEvent(event);
}

bool CLinkLabel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_watchedWindow || !isVisible())
        return false;
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        OnWindowMouseEvent(*static_cast<QMouseEvent*>(event));
        break;
    case QEvent::Leave:
        // The pointer left the window: no move outside the label will come.
        if (m_bHover)
            LeaveOver();
        break;
    default:
        break;
    }
    // The events are only observed; returning true would keep them from the window's widgets.
    return false;
}

void CLinkLabel::OnWindowMouseEvent(const QMouseEvent& event)
{
    // The event's position is in the window's coordinates: for a label at (40, 100), a pointer at
    // (50, 105) becomes (10, 5).
    const QPoint point = mapFrom(window(), event.position().toPoint());
    if (event.type() == QEvent::MouseMove)
        OnMouseMove(point);
    else if (event.button() == Qt::LeftButton && rect().contains(point))
        OnLButtonUp();
}

void CLinkLabel::OnMouseMove(const QPoint& point)
{
    const bool inside = rect().contains(point);
    if (!m_bHover && inside) {
        m_bHover = true;
        RedrawNow();
    } else if (m_bHover && !inside) {
        LeaveOver();
    }
}

void CLinkLabel::LeaveOver()
{
    // Cleared before the repaint, which reads it through CtlColor.
    m_bHover = false;
    RedrawNow();
}

void CLinkLabel::OnLButtonUp()
{
    QDesktopServices::openUrl(TargetUrl(m_strTarget));
}

bool CLinkLabel::IsOpenKey(const QKeyEvent& event)
{
    // The keypad's Enter carries KeypadModifier, which must not count as a modifier here.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    const int key = event.key();
    return modifiers == Qt::NoModifier && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space);
}

void CLinkLabel::keyPressEvent(QKeyEvent* event)
{
    if (!IsOpenKey(*event)) {
        QLabel::keyPressEvent(event);  // Escape and the rest go on to the dialog
        return;
    }
    event->accept();
    // A held key is accepted on each repeat but opens the target only once.
    if (!event->isAutoRepeat())
        OnLButtonUp();
}

void CLinkLabel::focusInEvent(QFocusEvent* event)
{
    QLabel::focusInEvent(event);
    update();
}

void CLinkLabel::focusOutEvent(QFocusEvent* event)
{
    QLabel::focusOutEvent(event);
    update();
}

void CLinkLabel::RedrawNow()
{
    repaint();
}

void CLinkLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, CtlColor());
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    style()->drawItemText(&painter, contentsRect(), align, palette, isEnabled(), text(), QPalette::WindowText);
    if (hasFocus())
        DrawFocusMarker(painter);
}

QRect CLinkLabel::FocusMarkerRect() const
{
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    const QRect textRect = style()->itemTextRect(fontMetrics(), contentsRect(), align, isEnabled(), text());
    // One pixel wider on both sides, then clipped to the label: a text at x 10, 50 wide, gives x
    // 9, 52 wide.
    return textRect.adjusted(-1, 0, 1, 0) & rect();
}

void CLinkLabel::DrawFocusMarker(QPainter& painter)
{
    // A frame around the text in the text's own colour, whatever the style draws
    // (or leaves out) for focus, and whatever moved the focus.
    painter.setPen(QPen(CtlColor(), 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel pen draws the right and bottom edges one pixel past the rectangle's size, so it
    // is shrunk by one to stay inside the marker.
    painter.drawRect(FocusMarkerRect().adjusted(0, 0, -1, -1));
}

}  // namespace pelkin
