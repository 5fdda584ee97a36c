#pragma once

#include <trellis/ABaseStyleWidget.h>

#include <QColor>

// A coloured bar that grows from the centre outward.
class ACenterProgressBar : public ABaseStyleWidget
{
    Q_OBJECT
public:
    explicit ACenterProgressBar(QWidget *parent = nullptr);

    // Stores the range only; the bar keeps its width until the next value or resize.
    void setRange(int minimum, int maximum);
    void setValue(int value);
    int value() const { return m_value; }
    QWidget *bar() const { return m_bar; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitBar();

    int m_minimum = 0;
    int m_maximum = 10;
    int m_value = 0;
    QWidget *m_bar;
    QColor m_barColor{"#FFCC00"};
};
