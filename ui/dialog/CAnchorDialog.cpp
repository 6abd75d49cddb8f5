/*
 * Keeps controls in place while a dialog is resized by storing each corner's distance from a
 * percentage point of the client area and solving for the corner again at the new size.
 * AnchorControl measures those distances at the current size, so it must run while the controls
 * still have their designed layout. Resize and state events go through OnSize to
 * RepositionControls, which does nothing until OnInitDialog has armed the layout. The grip shares
 * one square, m_rcGripBox, between painting, hit testing and the cursor, and a press on it starts
 * a system resize or a drag by hand.
 */
#include "ui/dialog/CAnchorDialog.h"

#include <QAbstractScrollArea>
#include <QGroupBox>
#include <QHoverEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPicture>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSizeGrip>
#include <QWindow>

#include <algorithm>
#include <cstdint>

namespace pelkin {

namespace {

// A rectangle by its edges, right and bottom one past the last pixel.
struct EdgeRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    std::int32_t Width() const { return right - left; }
    std::int32_t Height() const { return bottom - top; }
    friend bool operator==(const EdgeRect&, const EdgeRect&) = default;
};

// Two's-complement 32-bit result, as the layout's arithmetic wraps.
std::int32_t Wrap32(std::int64_t value)
{
    // The unsigned step keeps the low 32 bits, so 2147483648 comes back as -2147483648.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

// The anchor's share of an extent: product first, then division truncating toward zero.
std::int32_t Share(std::int32_t percent, std::int32_t extent)
{
    // The product is formed in 64 bits and cut to 32 before the division: 50 percent of 301 is
    // 15050 / 100 = 150, the half pixel dropped.
    return Wrap32(std::int64_t{percent} * extent) / 100;
}

std::int32_t Sum(std::int32_t a, std::int32_t b)
{
    return Wrap32(std::int64_t{a} + b);
}

std::int32_t Difference(std::int32_t a, std::int32_t b)
{
    return Wrap32(std::int64_t{a} - b);
}

// Where the record's corners belong in a client area of width w and height h.
EdgeRect ArrangedRect(const AnchorLayout& record, std::int32_t w, std::int32_t h)
{
    const AnchorPoint tl = record.anchorTopLeft;
    const AnchorPoint br = record.anchorBottomRight;
    return EdgeRect{Sum(record.offsetTopLeft.x(), Share(tl.x, w)), Sum(record.offsetTopLeft.y(), Share(tl.y, h)),
                    Sum(record.offsetBottomRight.x(), Share(br.x, w)),
                    Sum(record.offsetBottomRight.y(), Share(br.y, h))};
}

// Where a parent's origin lies in the dialog's client coordinates.
QPoint ParentOrigin(const QWidget& dialog, const QWidget& control)
{
    // Geometry is relative to the direct parent, so a control nested in a container needs that
    // container's offset added. The parent must lie inside the dialog, which AnchorControl checks
    // on registration.
    const QWidget* parent = control.parentWidget();
    return parent == &dialog ? QPoint() : parent->mapTo(&dialog, QPoint());
}

// The control's rectangle in the dialog's client coordinates.
EdgeRect ControlRect(const QWidget& dialog, const QWidget& control)
{
    const QRect g = control.geometry().translated(ParentOrigin(dialog, control));
    return EdgeRect{g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
}

// Moves and sizes a control, touching only what changed.
void ApplyRect(const QWidget& dialog, QWidget& control, const EdgeRect& before, const EdgeRect& after)
{
    // The rectangles are in dialog coordinates, while move and setGeometry expect the parent's.
    const QPoint topLeft = QPoint(after.left, after.top) - ParentOrigin(dialog, control);
    // A client area smaller than the margins can put the right edge left of the left one: edges 10
    // and 5 give a width of -5, which becomes 0.
    const QSize size(std::max(after.Width(), 0), std::max(after.Height(), 0));
    const bool samePlace = after.left == before.left && after.top == before.top;
    const bool sameSize = after.Width() == before.Width() && after.Height() == before.Height();
    if (samePlace)
        control.resize(size);
    else if (sameSize)
        control.move(topLeft);
    else
        control.setGeometry(QRect(topLeft, size));
}

// A list box must be repainted when widening it by growth shows past its scrolled-off end.
bool RevealsScrolledEnd(QWidget& control, std::int32_t growth)
{
    auto* area = qobject_cast<QAbstractScrollArea*>(&control);
    if (!area)
        return false;
    const QScrollBar* bar = area->horizontalScrollBar();
    const int limit = bar->maximum();
    if (limit <= 0)
        return false;
    // With a maximum of 120 and a value of 100, growing by 30 gives 100 > 90 and a repaint, while
    // growing by 10 gives 100 > 110 and none. A shrinking list never qualifies, as the value
    // cannot exceed the maximum.
    return std::int64_t{bar->value()} > std::int64_t{limit} - growth;
}

// A label showing text, or a picture centred in it, is repainted after each arrangement.
bool RepaintsAfterArrangement(const QLabel& label)
{
    // Asked once, at registration, so a label that changes between text and picture later keeps
    // its first answer.
    const bool showsPicture = !label.pixmap().isNull() || label.movie() || !label.picture().isNull();
    if (!showsPicture)
        return true;
    return (label.alignment() & Qt::AlignVCenter) != 0;
}

}  // namespace

CAnchorDialog::CAnchorDialog(unsigned templateId, QWidget* parent) : TemplateDialog(templateId, parent)
{
    PrepareGrip();
}

CAnchorDialog::CAnchorDialog(const DialogTemplate& dialogTemplate, QWidget* parent)
    : TemplateDialog(dialogTemplate, parent)
{
    PrepareGrip();
}

CAnchorDialog::~CAnchorDialog()
{
    // The records hold guarded pointers only, so clearing them deletes no control.
    m_arrAnchors.clear();
}

bool CAnchorDialog::OnInitDialog()
{
    TemplateDialog::OnInitDialog();
    CalcGripBox();
    // The size after the base initialisation becomes the smallest one. The ready flag must be set
    // before ApplySizeLimits, because OnGetMinMaxInfo leaves the limits alone without it.
    m_sizeMinWindow = size();
    m_bLayoutReady = true;
    ApplySizeLimits();
    return true;
}

void CAnchorDialog::AnchorControl(int controlId, AnchorPoint topLeft, AnchorPoint bottomRight)
{
    AnchorControl(GetDlgItem(controlId), topLeft, bottomRight);
}

void CAnchorDialog::AnchorControl(QWidget* control, AnchorPoint topLeft, AnchorPoint bottomRight)
{
    // The ancestor test also turns away the dialog itself and separate windows, so the coordinate
    // mapping below has a parent chain that leads to this dialog.
    if (!control || !isAncestorOf(control))
        return;

    AnchorLayout record;
    record.hwndControl = control;
    if (qobject_cast<QGroupBox*>(control))
        control->setProperty(CLIP_SIBLINGS_PROPERTY, true);
    else if (qobject_cast<QListView*>(control))
        record.checkHScroll = true;
    else if (auto* label = qobject_cast<QLabel*>(control))
        record.repaint = RepaintsAfterArrangement(*label);

    const std::int32_t w = width();
    const std::int32_t h = height();
    const EdgeRect r = ControlRect(*this, *control);
    // With the same anchor for both corners, both shift by the same amount and the size stays.
    if (bottomRight == ANCHOR_NONE)
        bottomRight = topLeft;

    // A control from x = 300 to 380 in a client width of 400, anchored at the top right, stores
    // -100 and -20; at a width of 500 ArrangedRect puts it from 400 to 480.
    record.anchorTopLeft = topLeft;
    record.offsetTopLeft = QPoint(Difference(r.left, Share(topLeft.x, w)), Difference(r.top, Share(topLeft.y, h)));
    record.anchorBottomRight = bottomRight;
    record.offsetBottomRight =
        QPoint(Difference(r.right, Share(bottomRight.x, w)), Difference(r.bottom, Share(bottomRight.y, h)));
    m_arrAnchors.push_back(record);
}

void CAnchorDialog::OnPaint()
{
    if (!m_bGripVisible || isMaximized())
        return;
    QPainter painter(this);
    QStyleOptionSizeGrip option;
    option.initFrom(this);
    // initFrom sets the rectangle to the whole dialog, so the grip square has to be assigned after
    // it.
    option.rect = m_rcGripBox;
    option.corner = Qt::BottomRightCorner;
    style()->drawControl(QStyle::CE_SizeGrip, &option, &painter, this);
}

void CAnchorDialog::OnSize(int sizeType, int, int)
{
    if (sizeType == SIZED_OTHER_RESTORED || sizeType == SIZED_OTHER_MAXIMIZED)
        return;
    // Resize events can arrive before OnInitDialog, when the start size is not yet recorded.
    if (m_bLayoutReady)
        RepositionControls();
}

void CAnchorDialog::OnGetMinMaxInfo(SizeLimits& info) const
{
    if (!m_bLayoutReady)
        return;
    if (m_bCapMinTrack)
        info.minimumSize = m_sizeMinWindow;
    if (m_bCapMaxTrack)
        info.maximumSize = m_sizeMaxWindow;
    if (m_bFixMaximized) {
        info.maximizedPosition = m_ptMaximized;
        info.maximizedSize = m_sizeMaximized;
    }
}

int CAnchorDialog::OnNcHitTest(QPoint screenPos) const
{
    const QPoint p = mapFromGlobal(screenPos);
    // In a client area narrower than the grip the square starts at a negative coordinate, for
    // example -6 for a width of 10 and a grip of 16; the sign tests keep points outside the window
    // from counting.
    if (m_bGripVisible && m_rcGripBox.contains(p) && p.x() >= 0 && p.y() >= 0)
        return HIT_BOTTOM_RIGHT_CORNER;
    return rect().contains(p) ? HIT_CLIENT : HIT_OUTSIDE;
}

void CAnchorDialog::RepositionControls()
{
    // Both the old and the new square are marked for painting, or the grip would stay visible in
    // its former corner after the dialog grows.
    update(m_rcGripBox);
    CalcGripBox();
    update(m_rcGripBox);

    const std::int32_t w = width();
    const std::int32_t h = height();

    struct Move {
        QWidget* control;
        EdgeRect before;
        EdgeRect after;
    };
    std::vector<Move> batch;
    batch.reserve(m_arrAnchors.size());
    for (AnchorLayout& record : m_arrAnchors) {
        QWidget* control = record.hwndControl.data();
        // A control deleted since its registration leaves an empty pointer behind, and its record
        // is passed over.
        if (!control)
            continue;
        const EdgeRect before = ControlRect(*this, *control);
        const EdgeRect after = ArrangedRect(record, w, h);
        if (after == before)
            continue;
        // Asked before the resize, which can change the scroll range and value that the test
        // reads.
        if (record.checkHScroll)
            record.repaint = RevealsScrolledEnd(*control, Difference(after.Width(), before.Width()));
        batch.push_back(Move{control, before, after});
    }

    // All controls change together and the dialog repaints them once.
    if (!batch.empty()) {
        // Restoring the earlier setting, not plain true, respects a caller that has suspended
        // updates itself.
        const bool updatesWereEnabled = updatesEnabled();
        setUpdatesEnabled(false);
        for (const Move& move : batch)
            ApplyRect(*this, *move.control, move.before, move.after);
        setUpdatesEnabled(updatesWereEnabled);
    }

    // This waits until updates are back on, because repaint does nothing while they are disabled.
    for (const AnchorLayout& record : m_arrAnchors) {
        if (record.repaint && record.hwndControl) {
            record.hwndControl->update();
            record.hwndControl->repaint();
        }
    }
}

void CAnchorDialog::CalcGripBox()
{
    const QRect client = rect();
    // QRect::right() would be one pixel less than this edge. A client area of 400 by 300 with a
    // grip of 16 puts the square at 384, 284.
    const int right = client.x() + client.width();
    const int bottom = client.y() + client.height();
    m_rcGripBox = QRect(right - m_sizeGripBox.width(), bottom - m_sizeGripBox.height(), m_sizeGripBox.width(),
                        m_sizeGripBox.height());
}

void CAnchorDialog::resizeEvent(QResizeEvent* event)
{
    TemplateDialog::resizeEvent(event);
    OnSize(SizeTypeForState(), width(), height());
}

void CAnchorDialog::changeEvent(QEvent* event)
{
    TemplateDialog::changeEvent(event);
    // A state change arranges again even without a resize event; if one comes too, controls
    // already in place are skipped.
    if (event->type() == QEvent::WindowStateChange)
        OnSize(SizeTypeForState(), width(), height());
}

void CAnchorDialog::paintEvent(QPaintEvent*)
{
    OnPaint();
}

void CAnchorDialog::mousePressEvent(QMouseEvent* event)
{
    const QPoint screenPos = event->globalPosition().toPoint();
    if (event->button() != Qt::LeftButton || !GripTakesPress(screenPos)) {
        TemplateDialog::mousePressEvent(event);
        return;
    }
    event->accept();
    QWindow* window = windowHandle();
    // When the window system takes over the resize, m_bGripDrag stays false and the move handler
    // leaves the size alone. The manual drag begins only if there is no window handle or the
    // request is refused.
    if (window && window->startSystemResize(Qt::BottomEdge | Qt::RightEdge))
        return;
    m_bGripDrag = true;
    m_ptDragStart = screenPos;
    m_sizeDragStart = size();
}

void CAnchorDialog::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint screenPos = event->globalPosition().toPoint();
    if (m_bGripDrag) {
        const QPoint delta = screenPos - m_ptDragStart;
        // The size is computed from the start of the drag, not the last event, so stopping at the
        // minimum size adds no drift. From 400 by 300, a pointer moved by 30 and -10 asks for 430
        // by 290.
        resize(m_sizeDragStart + QSize(delta.x(), delta.y()));
        event->accept();
        return;
    }
    UpdateGripCursor(screenPos);
    TemplateDialog::mouseMoveEvent(event);
}

void CAnchorDialog::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_bGripDrag && event->button() == Qt::LeftButton) {
        m_bGripDrag = false;
        // The cursor is left as it was during the drag, so it is brought up to date for the place
        // of release.
        UpdateGripCursor(event->globalPosition().toPoint());
        event->accept();
        return;
    }
    TemplateDialog::mouseReleaseEvent(event);
}

bool CAnchorDialog::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        if (!m_bGripDrag)
            UpdateGripCursor(mapToGlobal(static_cast<QHoverEvent*>(event)->position().toPoint()));
        break;
    case QEvent::HoverLeave:
        // The point -1, -1 lies outside the client area, so the grip cursor is dropped.
        if (!m_bGripDrag)
            UpdateGripCursor(mapToGlobal(QPoint(-1, -1)));
        break;
    default:
        break;
    }
    return TemplateDialog::event(event);
}

void CAnchorDialog::PrepareGrip()
{
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    m_sizeGripBox = QSize(extent, extent);
    // Pointer moves over the dialog and its controls steer the grip's cursor.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
}

void CAnchorDialog::ApplySizeLimits()
{
    // Starting from the present limits means a cap that is switched off writes the same value
    // back. OnInitDialog is the one caller, so a derived dialog sets its caps before calling the
    // base version.
    SizeLimits info{QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX), QPoint(), minimumSize(), maximumSize()};
    OnGetMinMaxInfo(info);
    setMinimumSize(info.minimumSize);
    setMaximumSize(info.maximumSize);
}

int CAnchorDialog::SizeTypeForState() const
{
    // Minimised is tested first because a minimised window can carry the maximised state as well.
    if (isMinimized())
        return SIZED_MINIMIZED;
    if (isMaximized())
        return SIZED_MAXIMIZED;
    return SIZED_RESTORED;
}

bool CAnchorDialog::GripTakesPress(QPoint screenPos) const
{
    return OnNcHitTest(screenPos) == HIT_BOTTOM_RIGHT_CORNER && !isMaximized();
}

void CAnchorDialog::UpdateGripCursor(QPoint screenPos)
{
    // Where a control covers the grip, the control's own cursor applies.
    const bool overGrip = GripTakesPress(screenPos) && !childAt(mapFromGlobal(screenPos));
    // Hover moves come in quickly, and the cursor is touched only when the answer changes.
    if (overGrip == m_bGripCursor)
        return;
    m_bGripCursor = overGrip;
    if (overGrip)
        setCursor(Qt::SizeFDiagCursor);
    else
        unsetCursor();
}

}  // namespace pelkin
