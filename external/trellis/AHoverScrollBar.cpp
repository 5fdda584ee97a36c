/*
 * A slim scroll bar that changes its thickness under the pointer and, with autoHide set, shows its
 * handle only while the pointer is over the bar or the bound area. The event handlers just record
 * where the pointer is and call updateLook(), which builds the whole style sheet anew from the
 * current state. Code that changes a colour or autoHide must therefore call updateLook() as well.
 */
#include "trellis/AHoverScrollBar.h"

#include <QAbstractScrollArea>
#include <QEvent>

AHoverScrollBar::AHoverScrollBar(Qt::Orientation orientation, QWidget *parent)
    : QScrollBar(orientation, parent)
{
    // A subclass's handleColor() is not reached from this constructor, so a subclass with its own
    // look calls updateLook() again.
    updateLook();
}

void AHoverScrollBar::bind(QAbstractScrollArea *area)
{
    if (!area)
        return;
    // The former area's enter and leave events must no longer change this bar.
    if (m_area)
        m_area->removeEventFilter(this);
    m_area = area;
    if (orientation() == Qt::Vertical) {
        // The area takes ownership of this bar and deletes the one it had.
        area->setVerticalScrollBar(this);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    } else {
        area->setHorizontalScrollBar(this);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
    area->installEventFilter(this);
    updateLook();
}

void AHoverScrollBar::setScrollBarColor(const QColor &color)
{
    m_color = color;
    updateLook();
}

bool AHoverScrollBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_area) {
        if (event->type() == QEvent::Enter) {
            m_areaHovered = true;
            updateLook();
        } else if (event->type() == QEvent::Leave) {
            m_areaHovered = false;
            updateLook();
        }
    }
    // The area's events are only observed here and go on to their usual handling.
    return QScrollBar::eventFilter(watched, event);
}

void AHoverScrollBar::enterEvent(QEvent *event)
{
    m_barHovered = true;
    updateLook();
    QScrollBar::enterEvent(event);
}

void AHoverScrollBar::leaveEvent(QEvent *event)
{
    m_barHovered = false;
    updateLook();
    QScrollBar::leaveEvent(event);
}

QColor AHoverScrollBar::handleColor() const
{
    return m_color;
}

void AHoverScrollBar::updateLook()
{
    const int thickness = qMax(1, m_barHovered ? hoverWidth : normalWidth);
    const bool showHandle = !autoHide || m_areaHovered || m_barHovered;
    // A hidden handle is painted fully transparent while the bar itself stays, so the bar keeps
    // its room and still notices the pointer.
    const QColor handle = showHandle ? handleColor() : QColor(0, 0, 0, 0);
    const bool vertical = orientation() == Qt::Vertical;
    const QString kind = vertical ? "vertical" : "horizontal";
    const QString extent = vertical ? "width" : "height";
    // The first arg() call fills %1 and %2 together, and each later one fills the lowest number
    // left, so their order must match %3 to %6. A vertical bar of thickness 6 gets width:6px,
    // border-radius:3px and min-height:20px. HexArgb keeps the alpha, without which a hidden
    // handle would turn black.
    setStyleSheet(QString("QScrollBar:%1{%2:%3px;background:transparent;border:none;margin:0px;}"
                          "QScrollBar::handle:%1{background:%4;border-radius:%5px;min-%6:20px;}"
                          "QScrollBar::add-line:%1,QScrollBar::sub-line:%1{%6:0px;border:none;background:none;}"
                          "QScrollBar::add-page:%1,QScrollBar::sub-page:%1{background:none;}")
                      .arg(kind, extent)
                      .arg(thickness)
                      .arg(handle.name(QColor::HexArgb))
                      .arg(thickness / 2)
                      .arg(vertical ? "height" : "width"));
}
