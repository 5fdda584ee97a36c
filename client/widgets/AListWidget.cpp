/*
 * Stacks item widgets in a container inside a scroll area and sets the container's size by hand.
 * addWidget() sets the height from the number of items, while an event filter on the scroll area
 * sets the width when that area is resized. The layout is the only record of the items: count(),
 * getWidget() and clear() work on it directly.
 */
#include "widgets/AListWidget.h"

#include <QDebug>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

AListWidget::AListWidget(QWidget *parent)
    : QWidget(parent)
{
    m_scrollArea = new QScrollArea(this);
    m_container = new QWidget;
    m_itemsLayout = new QVBoxLayout(m_container);
    m_itemsLayout->setContentsMargins(0, 0, 0, 0);
    m_itemsLayout->setSpacing(10);
    m_container->setStyleSheet("QWidget{background:transparent;}");

    m_scrollArea->setMouseTracking(true);
    m_scrollArea->setWidget(m_container);
    m_scrollArea->setWidgetResizable(false);
    m_scrollArea->setStyleSheet("background:transparent;border:none;");
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // arg() fills the lowest-numbered placeholder first, so 2 goes to %1, the radii and arrow
    // sizes, and 6 to %2, the bar width, though %2 comes first in the text.
    m_scrollArea->verticalScrollBar()->setStyleSheet(
        QString("QScrollBar:vertical {width:%2px;padding-right:2px;background:transparent;margin: 0px 0px 0px 0px;"
                "border-radius: %1px;border: none;}"
                "QScrollBar::handle:vertical {background: rgba(255, 255, 255, 0.7);border-radius: %1px;border: none;}"
                "QScrollBar::handle:vertical:hover {background: rgba(255, 255, 255, 0.7);margin: 0px 0px 0px 0px;"
                "border-radius: %1px;border: none;}"
                "QScrollBar::handle:vertical:pressed {background: rgba(255, 255, 255, 0.7);margin: 0px 0px 0px 0px;"
                "border-radius: %1px;border: none;}"
                "QScrollBar::add-line:vertical {background: transparent;height: 0px;subcontrol-position: bottom;"
                "subcontrol-origin: margin;}"
                "QScrollBar::sub-line:vertical {background: transparent;height: 0px;subcontrol-position: top;"
                "subcontrol-origin: margin;}"
                "QScrollBar::up-arrow:vertical, QScrollBar::down-arrow:vertical {border: 1px solid grey;"
                "width: %1px;height: %1px;background: white;}"
                "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical {background: none;}")
            .arg(2)
            .arg(6));
    m_scrollArea->installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_scrollArea);
}

// Takes the new widget's current height as the height of all items, so give the widget its height
// before adding it. Three items of 60 px with spacing 10 need 3 * 70 - 10 = 200 px, as no gap
// follows the last item.
void AListWidget::addWidget(QWidget *widget)
{
    if (!widget)
        return;
    m_itemsLayout->addWidget(widget);
    const int n = m_itemsLayout->count();
    const int spacing = m_itemsLayout->spacing();
    m_container->setFixedHeight(n * (spacing + widget->height()) - spacing);
}

void AListWidget::clear()
{
    // Going backwards keeps the remaining indexes valid. The layout item does not own its widget,
    // so both are deleted.
    for (int i = m_itemsLayout->count() - 1; i >= 0; --i) {
        QLayoutItem *item = m_itemsLayout->takeAt(i);
        delete item->widget();
        delete item;
    }
}

int AListWidget::count() const
{
    return m_itemsLayout->count();
}

QWidget *AListWidget::getWidget(int index) const
{
    if (index < 0 || index >= m_itemsLayout->count()) {
        qDebug() << "index is invalid";
        return nullptr;
    }
    return m_itemsLayout->itemAt(index)->widget();
}

void AListWidget::setSpacing(int spacing)
{
    m_itemsLayout->setSpacing(spacing);
}

void AListWidget::setRightSpace(int space)
{
    if (space < 0)
        return;
    m_rightSpace = space;
}

void AListWidget::setScrollBarStyleSheet(const QString &styleSheet)
{
    m_scrollArea->verticalScrollBar()->setStyleSheet(styleSheet);
}

bool AListWidget::eventFilter(QObject *watched, QEvent *event)
{
    // The area already has its new size here. A 400 px area with the allowance of 10 and a right
    // space of 20 gives 370 px; a negative result becomes 0.
    if (watched == m_scrollArea && event->type() == QEvent::Resize)
        m_container->setFixedWidth(qMax(0, m_scrollArea->width() - m_scrollBarAllowance - m_rightSpace));
    return QWidget::eventFilter(watched, event);
}
