/*
 * Switches a room between its stand and sit layouts and forwards calls to the one in use.
 * setLayouts() must come first, because the other calls use the layout pointers unchecked.
 * setData() then picks the layout by lesson, and current() directs chat messages, resets and
 * geometry queries to it. Signals from both layouts are passed on.
 */
#include "rooms/RoomStack.h"

#include "chat/AChatBusiness.h"
#include "rooms/RoomLayout.h"

#include <QDebug>
#include <QFile>
#include <QPainter>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QStyleOption>

namespace {
const QSize kLayoutSize(1220, 718);
}

RoomStack::RoomStack(const QString &name, const QSize &initialSize, QWidget *parent)
    : QWidget(parent)
    , m_name(name)
{
    setObjectName(name);
    setMouseTracking(true);
    resize(initialSize);
    m_stack = new QStackedWidget(this);
    m_stack->setMouseTracking(true);
    m_stack->resize(kLayoutSize);
}

void RoomStack::setLayouts(RoomLayout *stand, RoomLayout *sit)
{
    m_stand = stand;
    m_sit = sit;
    for (RoomLayout *layout : {stand, sit}) {
        layout->setMouseTracking(true);
        layout->resize(kLayoutSize);
        connect(layout, &RoomLayout::sigAddDot, this, &RoomStack::sigAddDot);
        connect(layout, &RoomLayout::signalVideoSizeChanged, this, &RoomStack::signalVideoSizeChanged);
        // Insertion order fixes the page numbers that setData() selects: stand 0, sit 1.
        m_stack->addWidget(layout);
    }
}

void RoomStack::applyStyleFile(QWidget *layout, const QString &path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        layout->setStyleSheet(QString::fromUtf8(file.readAll()));
}

RoomLayout *RoomStack::current() const
{
    return m_isSit ? m_sit : m_stand;
}

void RoomStack::setData(const QJsonObject &lesson)
{
    // A missing or non-numeric roomType reads as 0 and selects the stand layout.
    m_isSit = lesson.value(QStringLiteral("roomType")).toInt() != 0;
    RoomLayout *chosen = current();
    RoomLayout *other = m_isSit ? m_stand : m_sit;
    // Both layouts are reset before the new lesson is set, so the one going out of use keeps no
    // state from its last lesson.
    other->resetRoom();
    chosen->resetRoom();
    chosen->setData(lesson);
    m_stack->setCurrentIndex(m_isSit ? 1 : 0);
    show();
}

void RoomStack::resetRoom()
{
    current()->resetRoom();
}

QRect RoomStack::getVideoRect() const
{
    // The layout's rectangle, in the coordinates of the widget that holds
    // this view and the pop-ups placed by it.
    const QRect video = current()->getVideoRect();
    if (!parentWidget())
        return video;
    // Only the corner needs mapping. With this view at (0, 50) and the layout at its origin, a
    // video at (10, 20) is reported at (10, 70), its size unchanged.
    return QRect(current()->mapTo(parentWidget(), video.topLeft()), video.size());
}

void RoomStack::onUpdateIM(const QVariant &message)
{
    current()->chatBusiness()->slotReceiveIMMsg(message);
}

void RoomStack::onCleanIM()
{
    current()->chatBusiness()->clearMessages();
}

void RoomStack::resizeEvent(QResizeEvent *event)
{
    qDebug() << QStringLiteral("%1::resizeEvent").arg(m_name) << event->size();
    // No layout manages the stack, so it has to follow the view's size by hand.
    m_stack->resize(event->size());
    QWidget::resizeEvent(event);
}

void RoomStack::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
