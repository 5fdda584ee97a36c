#pragma once

#include "trellis/PopupWidget.h"

class QVBoxLayout;

// A popup panel with a rounded dark background and a small pointer on the
// edge named by the alignment (top, bottom, left or right). The offset places
// the pointer along that edge; -1 centres it.
class TRELLIS_EXPORT ABasePopWidget : public PopupWidget
{
    Q_OBJECT
public:
    ABasePopWidget(QWidget *parent = nullptr, Qt::Alignment pointerEdge = Qt::AlignTop, int pointerOffset = -1);

    // Puts the caller's layout into the panel (replacing an earlier one).
    void addContentLayout(QLayout *layout);

    Qt::Alignment pointerEdge() const { return m_edge; }
    int pointerOffset() const { return m_offset; }
    void setBackgroundColor(const QColor &color);

    static constexpr int PointerHeight = 8;
    static constexpr int PointerWidth = 16;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Qt::Alignment m_edge;
    int m_offset;
    QColor m_background;
    QVBoxLayout *m_outer = nullptr;
    QWidget *m_content = nullptr;
};
