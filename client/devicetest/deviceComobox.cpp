/*
 * Keeps a name-to-id map beside a popup that knows only names. A click on the field or its arrow
 * opens the popup. A row picked there, or through setCurrentIndex, comes back as itemChanged,
 * which sets the text and emits the id found for that name.
 */
#include "devicetest/deviceComobox.h"

#include "devicetest/deviceListWidet.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>

deviceComobox::deviceComobox(QWidget *parent)
    : QLineEdit(parent)
{
    setFixedSize(294, 24);
    setObjectName(QStringLiteral("deviceComobox"));
    setStyleSheet(QStringLiteral("QLineEdit#deviceComobox{font-size:12px;font-weight:400;color:rgba(34,34,34,1);"
                                 "border:1px solid rgba(204,204,204,1);border-radius:12px;}"));
    setReadOnly(true);

    auto *arrow = new QPushButton(this);
    arrow->setCursor(Qt::PointingHandCursor);
    arrow->setStyleSheet(QStringLiteral("QPushButton{border-image: url(:/images/deviceCbxBtn.png);}"));
    arrow->setFixedSize(6, 9);
    connect(arrow, &QPushButton::clicked, this, &deviceComobox::showPopup);

    auto *layout = new QHBoxLayout(this);
    layout->addStretch();
    layout->addWidget(arrow);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 15, 0);
    // Keeps the text clear of the arrow: its width of 6 plus the layout's margin of 15 gives 21 on
    // the right.
    setTextMargins(12, 0, arrow->width() + 15, 0);

    m_popup = new deviceListWidet(this);
    connect(m_popup, &deviceListWidet::itemChanged, this, [this](const QString &name) {
        setText(name);
        emit sendIdSignal(m_ids.value(name));
    });
}

void deviceComobox::addItem(const QString &name, const QString &id)
{
    // Names are the key and must be unique: a repeated name replaces the earlier id but still adds
    // a row.
    m_ids.insert(name, id);
    m_popup->addItem(name);
}

void deviceComobox::clear()
{
    m_ids.clear();
    m_popup->clear();
}

void deviceComobox::setCurrentIndex(int row)
{
    m_popup->setCurrentIndex(row);
}

void deviceComobox::showPopup()
{
    // The popup is a window of its own, so it is placed in screen coordinates, 24 + 5 = 29 below
    // the field's top.
    m_popup->move(mapToGlobal(QPoint(-1, height() + 5)));
    m_popup->show();
}

void deviceComobox::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        showPopup();
    QLineEdit::mousePressEvent(event);
}

// Left empty so that a double click does not select a word, as QLineEdit would.
void deviceComobox::mouseDoubleClickEvent(QMouseEvent *) {}
