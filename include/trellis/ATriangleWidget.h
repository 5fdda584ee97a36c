#pragma once

#include "trellis/AShapeWidget.h"

// A triangle over the whole widget whose tip is the bottom centre.
class TRELLIS_EXPORT ATriangleWidget : public AShapeWidget
{
    Q_OBJECT
public:
    explicit ATriangleWidget(QWidget *parent = nullptr);

protected:
    QPainterPath shapePath() const override;
};
