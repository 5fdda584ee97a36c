#pragma once

#include <QColor>
#include <QFrame>

// A ring whose band fills clockwise from twelve o'clock, with the percentage
// written in its middle.
class ARoundProcessor : public QFrame
{
    Q_OBJECT
    // Read only, for the automation hook: how far the ring is filled.
    Q_PROPERTY(int value READ value)
    Q_PROPERTY(int maximum READ maximum)
public:
    explicit ARoundProcessor(QWidget *parent = nullptr);

    // Stores the range only; nothing is recomputed or repainted.
    void setRange(int minimum, int maximum);
    // Ignored while minimum equals maximum.
    void setValue(int value);
    int value() const { return m_value; }
    int maximum() const { return m_maximum; }
    int minimum() const { return m_minimum; }
    int percentage() const { return m_percentage; }
    // The sector in Qt's sixteenths of a degree, as painted.
    int sectorStart() const;
    int sectorSpan() const;

    void setProgressColor(const QColor &color);
    void setRingColor(const QColor &color) { m_ringColor = color; }
    // The band's width; the progress is drawn along it.
    void setRingWidth(int width) { m_ringWidth = width; }
    void setInnerColor(const QColor &color) { m_innerColor = color; }
    void setTextVisible(bool visible) { m_textVisible = visible; }
    // Pen of the percentage text: grey at 0, light otherwise.
    QColor textColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int angle() const { return m_percentage * 360 / 100; }

    int m_percentage = 0;
    QColor m_progressColor{"#FFB24E"};
    int m_ringWidth = 13;
    QColor m_ringColor{"#FF3F454B"};
    bool m_textVisible = true;
    int m_minimum = 0;
    int m_maximum = 10;
    int m_value = 0;
    QColor m_innerColor{240, 240, 240};
};
