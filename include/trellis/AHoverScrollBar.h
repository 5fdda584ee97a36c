#pragma once

#include "trellis/trellis_global.h"

#include <QColor>
#include <QPointer>
#include <QScrollBar>

class QAbstractScrollArea;

// A thin scroll bar that becomes the scroll bar of the area it is bound to.
// It is normalWidth wide and widens to hoverWidth under the mouse; with
// autoHide its handle shows only while the mouse is over the area.
class TRELLIS_EXPORT AHoverScrollBar : public QScrollBar
{
    Q_OBJECT
public:
    AHoverScrollBar(Qt::Orientation orientation, QWidget *parent = nullptr);

    // Makes this bar the area's scroll bar of its orientation (the area
    // takes ownership).
    void bind(QAbstractScrollArea *area);
    void setScrollBarColor(const QColor &color);
    QColor scrollBarColor() const { return m_color; }

    int normalWidth = 6;
    int hoverWidth = 10;
    bool autoHide = true;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    virtual QColor handleColor() const;
    void updateLook();

    QColor m_color{255, 255, 255, 120};
    bool m_barHovered = false;
    bool m_areaHovered = false;

private:
    QPointer<QObject> m_area; // the bound area, compared as an object only
};
