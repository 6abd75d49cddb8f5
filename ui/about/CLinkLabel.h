#pragma once

#include <QColor>
#include <QCursor>
#include <QLabel>
#include <QPointer>
#include <QUrl>

#include <optional>
#include <string>

class QKeyEvent;
class QPainter;
class QWindow;

namespace pelkin {

// A text label that is a link: blue while the pointer is away, the highlight
// colour while it is over the label, the hand cursor over it, and a left-button
// release with the pointer over it hands the label's target to the desktop's opener.
// It follows the pointer over its whole window, whichever widget the window gives
// the mouse to (a press elsewhere keeps the mouse there), so it holds no mouse grab.
// Tab reaches it; while it has the focus it shows a focus marker around its text,
// and Enter or Space opens it as the button's release does.
// To a screen reader it is a link with a press action.
class CLinkLabel : public QLabel {
    Q_OBJECT

public:
    // Reads the highlight colour and loads the hand cursor, once; without the
    // cursor resource the pointer's shape is left alone.
    explicit CLinkLabel(QWidget* parent = nullptr);
    ~CLinkLabel() override;

    // Fixes the target from the label's current text; later texts do not change it.
    // Called once the label shows its template text; later calls do nothing.
    void Attach();

    // The text colour for the current state.
    QColor CtlColor() const;
    // Sets the hand cursor; false when there is none.
    bool OnSetCursor();
    // Hands the target to the desktop's opener: the left button released over the
    // label, or a screen reader's press.
    void OnLButtonUp();

    // What the opener gets for a target: the text as it stands, an e-mail address
    // without a scheme as a mail link, and any other text without a scheme as the
    // desktop reads typed input (a web address or a local path).
    static QUrl TargetUrl(const std::string& target);

    bool IsHovering() const { return m_bHover; }
    const std::string& Target() const { return m_strTarget; }
    const QColor& LinkColour() const { return m_crLink; }
    const QColor& HoverColour() const { return m_crHover; }
    bool HasHandCursor() const { return m_hCursor.has_value(); }
    // Where the focus marker goes: around the text.
    QRect FocusMarkerRect() const;

    // The keys that open a focused link: Enter (either key) and Space, without modifiers.
    static bool IsOpenKey(const QKeyEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void OnMouseMove(const QPoint& point);
    void OnWindowMouseEvent(const QMouseEvent& event);
    void PreSubclassWindow();
    void RedrawNow();
    void DrawFocusMarker(QPainter& painter);
    void LeaveOver();

    QColor m_crLink;
    QColor m_crHover;
    bool m_bHover = false;
    std::optional<QCursor> m_hCursor;
    std::string m_strTarget;
    bool m_bAttached = false;
    QPointer<QWindow> m_watchedWindow;  // the native window whose mouse events the label follows
};

}  // namespace pelkin
