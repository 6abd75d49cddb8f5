/*
 * Makes a label behave as a link that opens its own text. Attach stores the text as the target, so
 * it must follow setText; a later change of text alters what is painted but not what opens. The
 * first mouse move sets the hover state and grabs the mouse, and leaving, hiding or destruction
 * ends both together.
 */
#include "ui/CLinkLabel.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QStyle>

#include "app/ResourceIds.h"
#include "app/ResourceImages.h"

#include "ui/PathText.h"

namespace pelkin {

namespace {

bool IsMailAddress(const QString& text)
{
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
}

CLinkLabel::~CLinkLabel()
{
    if (m_bHover)
        LeaveOver();
}

void CLinkLabel::Attach()
{
    if (m_bAttached)
        return;
    m_bAttached = true;
    PreSubclassWindow();
}

void CLinkLabel::PreSubclassWindow()
{
    // Mouse moves arrive without a pressed button, which makes hovering visible.
    setMouseTracking(true);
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
    if (IsMailAddress(text))
        return QUrl(QStringLiteral("mailto:") + text, QUrl::TolerantMode);
    return QUrl::fromUserInput(text);
}

void CLinkLabel::mouseMoveEvent(QMouseEvent* event)
{
    OnMouseMove(event->position().toPoint());
}

void CLinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonUp();
    else
        QLabel::mouseReleaseEvent(event);
}

void CLinkLabel::enterEvent(QEnterEvent* event)
{
    OnSetCursor();
    QLabel::enterEvent(event);
}

void CLinkLabel::OnMouseMove(const QPoint& point)
{
    if (!m_bHover) {
        m_bHover = true;
        RedrawNow();
        // Holding the mouse lets the label see the move that takes the pointer off it.
        grabMouse();
        return;
    }
    // Moves within the label change nothing, so they cost no repaint.
    if (rect().contains(point))
        return;
    LeaveOver();
    RedrawNow();
}

void CLinkLabel::LeaveOver()
{
    // Does not repaint, so that hideEvent and the destructor can use it too; OnMouseMove repaints
    // afterwards, when CtlColor gives the link colour again.
    m_bHover = false;
    releaseMouse();
}

void CLinkLabel::hideEvent(QHideEvent* event)
{
    // A hidden label must not keep the mouse from the other windows.
    if (m_bHover)
        LeaveOver();
    QLabel::hideEvent(event);
}

void CLinkLabel::OnLButtonUp()
{
    QDesktopServices::openUrl(TargetUrl(m_strTarget));
}

void CLinkLabel::RedrawNow()
{
    // repaint draws at once, where update would wait for the event loop.
    repaint();
}

void CLinkLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QPalette palette = this->palette();
    // The colour goes into a copy, since changing the widget's own palette while painting would
    // ask for another paint.
    palette.setColor(QPalette::WindowText, CtlColor());
    style()->drawItemText(&painter, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()),
                          palette, isEnabled(), text(), QPalette::WindowText);
}

}  // namespace pelkin
