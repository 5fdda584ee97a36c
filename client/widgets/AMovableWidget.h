#pragma once

#include <trellis/ABaseStyleWidget.h>

#include <QRect>

// Base of dialogs that the user drags with the mouse and that stay inside
// an allowed area (the whole desktop unless set).
class AMovableWidget : public ABaseStyleWidget
{
    Q_OBJECT
public:
    explicit AMovableWidget(QWidget *parent = nullptr);

    // The position nearest to (x, y) that keeps the widget inside the area;
    // a widget larger than the area is aligned with its right or bottom edge.
    QPoint boundedPos(int x, int y) const;
    // In the parent's coordinates for a child, in screen coordinates for a window.
    void setMoveRect(const QRect &area);
    QRect moveRect() const { return m_area; }
    bool isDragging() const { return m_pressed; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_pressed = false;
    QPoint m_offset;
    QRect m_area;
};
