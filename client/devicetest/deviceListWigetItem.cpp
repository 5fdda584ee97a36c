/*
 * Draws one row and turns a left click on it into a selection. The press is only remembered; the
 * release selects the list item and then emits itemSelected, whose receiver can read the new
 * selection from the list.
 */
#include "devicetest/deviceListWigetItem.h"

#include <QDebug>
#include <QLabel>
#include <QListWidgetItem>
#include <QMouseEvent>
#include <QPixmap>

deviceListWigetItem::deviceListWigetItem(QListWidgetItem *item, QWidget *parent)
    : QWidget(parent)
    , m_item(item)
{
    setFixedSize(292, 24);
    m_back = new QWidget(this);
    m_back->setObjectName(QStringLiteral("backwidget"));
    m_back->setFixedSize(292, 24);
    m_back->setStyleSheet(QStringLiteral("QWidget#backwidget{background-color:transparent;border:none;}"));

    m_text = new QLabel(m_back);
    // Names are shown literally, even when they contain something that looks like markup.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setGeometry(13, 3, 180, 17);
    m_text->setStyleSheet(
        QStringLiteral("font-size:12px;font-weight:400;color:rgba(34,34,34,1);background:transparent;border:none"));

    m_check = new QLabel(m_back);
    m_check->setGeometry(250, 8, 11, 9);
    m_check->setStyleSheet(QStringLiteral("background:transparent;border:none"));
    m_check->setPixmap(QPixmap(QStringLiteral(":/images/selectState.png")));
    m_check->hide();
}

void deviceListWigetItem::setText(const QString &text)
{
    m_text->setText(text);
}

QString deviceListWigetItem::text() const
{
    return m_text->text();
}

void deviceListWigetItem::setItemSelectState(bool selected)
{
    qDebug() << "deviceListWigetItem::setItemSelectState"
             << "isSelected ===" << selected;
    m_check->setVisible(selected);
}

bool deviceListWigetItem::isCheckVisible() const
{
    // isHidden() reflects the mark's own state; isVisible() would also be false whenever the popup
    // is closed.
    return !m_check->isHidden();
}

void deviceListWigetItem::mousePressEvent(QMouseEvent *event)
{
    // The base class is not called, so the event stays accepted and the list never sees the press.
    // That is why the release has to select the item itself.
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
}

void deviceListWigetItem::mouseReleaseEvent(QMouseEvent *)
{
    if (!m_pressed)
        return;
    m_check->show();
    // Selected before the signal goes out, so that a receiver syncing the marks finds this row
    // selected.
    if (m_item)
        m_item->setSelected(true);
    m_pressed = false;
    emit itemSelected(m_text->text());
}
