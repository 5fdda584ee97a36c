/*
 * Builds a confirmation dialog as a white card centred on a translucent layer. The setters fill in
 * the card's labels and buttons, and the two buttons end the dialog through accept() and reject(),
 * so the caller can read the answer from the dialog result. The second line and the cancel button
 * start hidden until setSubText() and setPopType() show them.
 */
#include "widgets/AMaskPopWidget.h"

#include "widgets/KitResources.h"

#include <trellis/AColorRadiusButton.h>
#include <trellis/AImageButton.h>
#include <trellis/AUIHelper.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

AMaskPopWidget::AMaskPopWidget(QWidget *parent)
    : ABaseStyleWidget(parent)
{
    kwowidgets::ensureKitPictures();
    // Matches this class alone, so the dark layer is not repeated on the child widgets.
    setStyleSheet(".AMaskPopWidget{background: rgba(0, 0, 0, 0.6);border-radius: 5px;}");

    m_center = new QWidget(this);
    m_center->setObjectName("widgetCenter");
    m_center->setAttribute(Qt::WA_StyledBackground);
    m_center->setStyleSheet("QWidget#widgetCenter{background: #FFFFFF;border-radius: 16px;}");

    // The custom font is optional: without it the default family stays.
    const QString family = AUIHelper::loadFontFamilyFromFiles("./kwostudentCustom.TTF");
    m_textLabel = new QLabel(m_center);
    m_textLabel->setTextFormat(Qt::PlainText);
    m_textLabel->setStyleSheet(QString("color: #333333;font-size: 20px;font-family:%1").arg(family));

    m_subTextLabel = new QLabel(m_center);
    m_subTextLabel->setTextFormat(Qt::PlainText);
    m_subTextLabel->setStyleSheet("color: #999999;font-size: 18px;");
    m_subTextLabel->hide();

    m_cancelButton = new AImageButton("imageDir:/common/button/btn_cancel", m_center);
    m_cancelButton->hide();

    m_confirmButton = new AColorRadiusButton(m_center);
    m_confirmButton->setFontSize(14);
    m_confirmButton->setTextColor("white");
    m_confirmButton->setButtonColor(QColor("#1ED278"));
    m_confirmButton->setFixedSize(92, 34);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(40);
    // The stretches on both sides keep the row centred with one button or with two, as a hidden
    // button takes no room.
    buttons->addStretch();
    buttons->addWidget(m_confirmButton);
    buttons->addWidget(m_cancelButton);
    buttons->addStretch();

    auto *center = new QVBoxLayout(m_center);
    center->setContentsMargins(40, 40, 40, 40);
    center->setSpacing(0);
    center->addWidget(m_textLabel, 0, Qt::AlignCenter);
    center->addSpacing(6);
    center->addWidget(m_subTextLabel, 0, Qt::AlignCenter);
    // The 6 px gap above stays even when the second line is hidden, so main text and buttons are
    // then 46 px apart.
    center->addSpacing(40);
    center->addLayout(buttons);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(m_center, 0, Qt::AlignCenter);

    connect(m_confirmButton, &AColorRadiusButton::buttonClicked, this, &QDialog::accept);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void AMaskPopWidget::setText(const QString &text)
{
    m_textLabel->setText(text);
}

void AMaskPopWidget::setSubText(const QString &text)
{
    if (text == "")
        return;
    m_subTextLabel->setText(text);
    m_subTextLabel->show();
}

void AMaskPopWidget::setButtonText(const QString &text)
{
    m_confirmButton->setButtonText(text);
}

void AMaskPopWidget::setPopType(int type)
{
    m_popType = type;
    if (type == 1)
        m_cancelButton->show();
}

void AMaskPopWidget::setTextWordWrap(bool wrap, int width)
{
    // The width is fixed even when wrap is false. A width of 300 makes the card at least 300 + 2 *
    // 40 = 380 px wide.
    m_textLabel->setWordWrap(wrap);
    m_textLabel->setFixedWidth(width);
}
