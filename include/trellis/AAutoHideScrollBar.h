#pragma once

#include "trellis/AHoverScrollBar.h"

// A hover scroll bar that hides its handle while the mouse is away from the
// area and takes a second colour while the mouse is on the bar.
class TRELLIS_EXPORT AAutoHideScrollBar : public AHoverScrollBar
{
    Q_OBJECT
public:
    AAutoHideScrollBar(Qt::Orientation orientation, QWidget *parent = nullptr);

    void setScrollBarHoverColor(const QColor &color);

protected:
    QColor handleColor() const override;

private:
    QColor m_hoverColor{255, 255, 255, 180};
};
