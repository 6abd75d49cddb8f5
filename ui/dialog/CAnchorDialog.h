#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <vector>

#include "ui/dialog/AnchorLayout.h"
#include "ui/dialog/AnchorPoint.h"
#include "ui/dialog/TemplateDialog.h"

namespace pelkin {

// Kinds of size change that OnSize receives.
inline constexpr int SIZED_RESTORED = 0;
inline constexpr int SIZED_MINIMIZED = 1;
inline constexpr int SIZED_MAXIMIZED = 2;
inline constexpr int SIZED_OTHER_RESTORED = 3;   // another window was restored: no size change of ours
inline constexpr int SIZED_OTHER_MAXIMIZED = 4;  // another window was maximised: no size change of ours

// Answers of OnNcHitTest: where a point lies for the window's frame.
inline constexpr int HIT_OUTSIDE = 0;
inline constexpr int HIT_CLIENT = 1;
inline constexpr int HIT_BOTTOM_RIGHT_CORNER = 17;  // resizes like the frame's bottom-right corner

// Dynamic property that a registered group box receives and keeps: its
// siblings are clipped out of its painting (Qt composes siblings in stacking
// order, so the property records the style rather than changing the drawing).
inline constexpr const char* CLIP_SIBLINGS_PROPERTY = "clipSiblings";

// A resizable dialog whose registered controls follow its client area by anchor
// points, with a size grip in the bottom-right corner and the start size as its
// smallest size. The template must make the dialog resizable.
class CAnchorDialog : public TemplateDialog {
    Q_OBJECT

public:
    explicit CAnchorDialog(unsigned templateId, QWidget* parent = nullptr);
    ~CAnchorDialog() override;

protected:
    // Size limits as the window system asks for them; fields left alone keep its values.
    struct SizeLimits {
        QSize maximizedSize;
        QPoint maximizedPosition;
        QSize minimumSize;  // smallest size the user can drag the window to
        QSize maximumSize;  // largest size the user can drag the window to
    };

    // For dialogs built from a template of their own (kept alive by the caller).
    explicit CAnchorDialog(const DialogTemplate& dialogTemplate, QWidget* parent = nullptr);

    // Runs the base initialisation, places the grip, records the current size
    // as the smallest one and arms the layout. A derived dialog calls it first.
    bool OnInitDialog() override;

    // Registers a child control: its corners keep their present distances from
    // the two anchor points. ANCHOR_NONE as bottomRight keeps the control's size.
    // Unknown identifiers and widgets outside the dialog are ignored.
    void AnchorControl(int controlId, AnchorPoint topLeft, AnchorPoint bottomRight);
    void AnchorControl(QWidget* control, AnchorPoint topLeft, AnchorPoint bottomRight);

    // Paints the grip unless the dialog is maximised; a derived OnPaint calls it.
    // Opens a painter of its own on the dialog, so no other may be active then.
    virtual void OnPaint();

    // Arranges the registered controls for the current client area (cx and cy are
    // not used); ignores SIZED_OTHER_RESTORED, SIZED_OTHER_MAXIMIZED and everything before initialisation.
    void OnSize(int sizeType, int cx, int cy);

    // Writes the armed limits into the record; before initialisation it is left alone.
    void OnGetMinMaxInfo(SizeLimits& info) const;

    // HIT_BOTTOM_RIGHT_CORNER for a point (screen coordinates) in the grip square with both
    // client coordinates non-negative; HIT_CLIENT elsewhere in the client area, else HIT_OUTSIDE.
    int OnNcHitTest(QPoint screenPos) const;

    // Moves and sizes every registered control in one batch.
    void RepositionControls();

    // Puts the grip square at the bottom-right of the current client area.
    void CalcGripBox();

    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

    bool m_bLayoutReady = false;
    bool m_bGripVisible = true;
    bool m_bCapMaxTrack = false;
    bool m_bCapMinTrack = true;
    bool m_bFixMaximized = false;
    std::vector<AnchorLayout> m_arrAnchors;
    QSize m_sizeMinWindow;
    QSize m_sizeMaxWindow;
    QPoint m_ptMaximized;
    QSize m_sizeMaximized;
    QSize m_sizeGripBox;
    QRect m_rcGripBox;

private:
    // Reads the grip size once and watches the pointer for the grip.
    void PrepareGrip();
    // Hands the limits to the window system (the stand-in for its size request).
    void ApplySizeLimits();
    int SizeTypeForState() const;
    bool GripTakesPress(QPoint screenPos) const;
    void UpdateGripCursor(QPoint screenPos);

    bool m_bGripCursor = false;
    // Resizing by hand where the window system cannot resize for us.
    bool m_bGripDrag = false;
    QPoint m_ptDragStart;
    QSize m_sizeDragStart;
};

}  // namespace pelkin
