#pragma once

#include "trellis/trellis_global.h"

#include <QBoxLayout>
#include <QColor>
#include <QWidget>

// A painted bar that fills in the given direction (left to right, right to
// left, top to bottom or bottom to top) in proportion to its value.
class TRELLIS_EXPORT AProgressBar : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int value READ value)
    Q_PROPERTY(int maximum READ maximum)
public:
    explicit AProgressBar(QBoxLayout::Direction direction, QWidget *parent = nullptr);

    void setRange(int minimum, int maximum);
    void setValue(int value);
    int minimum() const { return m_min; }
    int maximum() const { return m_max; }
    int value() const { return m_value; }
    QBoxLayout::Direction direction() const { return m_direction; }
    void setBarColor(const QColor &color);
    void setTrackColor(const QColor &color);
    // The filled part of the widget rectangle for the current value.
    QRect filledRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QBoxLayout::Direction m_direction;
    int m_min = 0;
    int m_max = 100;
    int m_value = 0;
    QColor m_bar{0xFF, 0xCC, 0x00};
    QColor m_track{0, 0, 0, 60};
};
