/*
 * Builds a frameless popup with a white, shadowed panel of entry buttons and reports the picked
 * entry by its text. The constructor makes the layout that addItem appends to and that the
 * counting and lookup methods read, so that layout is the only record of the entries. A click
 * emits itemChanged first and then hides the popup.
 */
#include "home/CourseComboxPopupWidget.h"

#include <QColor>
#include <QGraphicsDropShadowEffect>
#include <QPushButton>
#include <QVBoxLayout>

CourseComboxPopupWidget::CourseComboxPopupWidget(QWidget *parent)
    : PopupWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // The new flags are added to those the base class has set; the window system's shadow is
    // turned off because the panel draws its own.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);

    auto *panel = new QWidget;
    panel->setStyleSheet(QStringLiteral("QWidget{background:#FFFFFF;}"));
    auto *shadow = new QGraphicsDropShadowEffect(panel);
    shadow->setOffset(0, 0);
    shadow->setColor(QColor(0, 0, 0, 39));
    shadow->setBlurRadius(10);
    panel->setGraphicsEffect(shadow);
    m_itemsLayout = new QVBoxLayout(panel);
    m_itemsLayout->setContentsMargins(16, 8, 16, 8);
    m_itemsLayout->setSpacing(0);

    auto *outer = new QVBoxLayout(this);
    // The shadow's blur radius is 10, so a transparent margin of 10 px gives it room inside the
    // window.
    outer->setContentsMargins(10, 10, 10, 10);
    outer->setSpacing(0);
    outer->addWidget(panel);
    outer->addStretch();
}

void CourseComboxPopupWidget::addItem(const QString &text)
{
    if (text.isEmpty())
        return;
    // Must be read before the button is added: the first entry has no line above it, while later
    // ones draw a top border as separator.
    const bool first = m_itemsLayout->count() == 0;
    auto *button = new QPushButton(text);
    button->setFixedSize(104, 50);
    button->setStyleSheet(
        first ? QStringLiteral("QPushButton{font-size:18px;color:#333333;border:none}"
                               "QPushButton::hover{font-size:18px;color:#1ED278;border:none}"
                               "QPushButton::pressed{font-size:18px;color:#18A860;border:none}")
              : QStringLiteral(
                  "QPushButton{font-size:18px;color:#333333;border-top:0.5px solid #EEEEEE;border-left:none;"
                  "border-right:none;border-bottom:none;}"
                  "QPushButton::hover{font-size:18px;color:#1ED278;border-top:0.5px solid #EEEEEE;border-left:none;"
                  "border-right:none;border-bottom:none;}"
                  "QPushButton::pressed{font-size:18px;color:#18A860;border-top:0.5px solid #EEEEEE;border-left:"
                  "none;border-right:none;border-bottom:none;}"));
    connect(button, &QPushButton::clicked, this, [this, text]() {
        emit itemChanged(text);
        hide();
    });
    m_itemsLayout->addWidget(button);
}

void CourseComboxPopupWidget::clearItems()
{
    while (m_itemsLayout->count() > 1) {
        // takeAt only detaches the layout item; the button still belongs to the panel, so both are
        // deleted.
        QLayoutItem *item = m_itemsLayout->takeAt(m_itemsLayout->count() - 1);
        delete item->widget();
        delete item;
    }
}

int CourseComboxPopupWidget::itemCount() const
{
    return m_itemsLayout->count();
}

QPushButton *CourseComboxPopupWidget::itemButton(int index) const
{
    // itemAt gives null for an index out of range, and the caller then gets a null button.
    QLayoutItem *item = m_itemsLayout->itemAt(index);
    return item ? qobject_cast<QPushButton *>(item->widget()) : nullptr;
}
