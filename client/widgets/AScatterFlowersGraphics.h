#pragma once

#include "widgets/FlowerStyle.h"

#include <QWidget>

// One flower: a turned square in the middle of a cell. While hidden it
// paints nothing visible.
class AScatterFlowersGraphics : public QWidget
{
    Q_OBJECT
public:
    AScatterFlowersGraphics(const kwowidgets::FlowerStyle &style, QWidget *parent = nullptr);

    void setCellSize(int size);
    int cellSize() const { return m_cellSize; }
    const kwowidgets::FlowerStyle &flowerStyle() const { return m_style; }
    bool isFlowerHidden() const { return m_hidden; }
    void setVisible(bool visible) override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_cellSize = 20;
    kwowidgets::FlowerStyle m_style;
    bool m_hidden = false;
};
