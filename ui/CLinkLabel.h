#pragma once

#include <QColor>
#include <QCursor>
#include <QLabel>
#include <QUrl>

#include <optional>
#include <string>

namespace pelkin {

// A text label that is a link: blue while the pointer is away, the highlight
// colour while it is over the label, the hand cursor over it, and a left-button
// release hands the label's target to the desktop's opener.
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

    // What the opener gets for a target: the text as it stands, an e-mail address
    // without a scheme as a mail link, and any other text without a scheme as the
    // desktop reads typed input (a web address or a local path).
    static QUrl TargetUrl(const std::string& target);

    bool IsHovering() const { return m_bHover; }
    const std::string& Target() const { return m_strTarget; }
    const QColor& LinkColour() const { return m_crLink; }
    const QColor& HoverColour() const { return m_crHover; }
    bool HasHandCursor() const { return m_hCursor.has_value(); }

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void OnMouseMove(const QPoint& point);
    void OnLButtonUp();
    void PreSubclassWindow();
    void RedrawNow();
    void LeaveOver();

    QColor m_crLink;
    QColor m_crHover;
    bool m_bHover = false;
    std::optional<QCursor> m_hCursor;
    std::string m_strTarget;
    bool m_bAttached = false;
};

}  // namespace pelkin
