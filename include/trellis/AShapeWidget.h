#pragma once

#include "trellis/ABaseStyleWidget.h"

#include <QColor>
#include <QPainterPath>

// A widget that fills one shape, given by shapePath(), with a colour.
class TRELLIS_EXPORT AShapeWidget : public ABaseStyleWidget
{
    Q_OBJECT
public:
    explicit AShapeWidget(QWidget *parent = nullptr);

    void setColor(const QColor &color);
    QColor color() const { return m_color; }

protected:
    virtual QPainterPath shapePath() const = 0;
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color{Qt::black};
};
