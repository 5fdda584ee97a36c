#pragma once

#include <QSlider>

// A slider that jumps to the point pressed (top end is the maximum).
class ASlider : public QSlider
{
    Q_OBJECT
public:
    explicit ASlider(QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
