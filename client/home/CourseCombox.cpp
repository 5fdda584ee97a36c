/*
 * A button that shows the current choice in its own label and opens a popup list beneath itself.
 * Items are passed on to the popup; when it reports a change, the text goes into the label and out
 * through signalSelectedText. setText changes only the label and emits nothing.
 */
#include "home/CourseCombox.h"

#include "home/CourseComboxPopupWidget.h"
#include "home/HomeResources.h"

#include <QLabel>
#include <QVBoxLayout>

CourseCombox::CourseCombox(QWidget *parent)
    : PopupBtn(parent)
{
    kwohome::ensureHomePictures();
    m_popup = new CourseComboxPopupWidget(this);
    // As a popup it is a window of its own that closes on a click outside, while the button
    // remains its parent and deletes it.
    m_popup->setWindowFlags(m_popup->windowFlags() | Qt::Popup);
    m_popup->hide();
    setPopupWidget(m_popup);

    m_label = new QLabel(this);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 12, 42, 12);
    layout->setSpacing(0);
    layout->addWidget(m_label);

    connect(this, &QPushButton::clicked, this, &CourseCombox::showPopup);
    // The label is updated before the signal, so a directly connected slot calling labelText()
    // gets the new text.
    connect(m_popup, &CourseComboxPopupWidget::itemChanged, this, [this](const QString &text) {
        m_label->setText(text);
        emit signalSelectedText(text);
    });

    setBtnStyleSheet(QStringLiteral(".CourseCombox{border-image:url(imageDir:/allCourse/courseBtn.png);} "
                                    "QLabel{background:transparent;color:#333333;font-size:18px;}"),
                     QStringLiteral(".CourseCombox{border-image:url(imageDir:/allCourse/courseBtnHover.png);} "
                                    "QLabel{background:transparent;color:#1ED278;font-size:18px;}"),
                     QStringLiteral(".CourseCombox{border-image:url(imageDir:/allCourse/courseBtnPressed.png);} "
                                    "QLabel{background:transparent;color:#1ED278;font-size:18px;}"),
                     QStringLiteral(".CourseCombox{border-image:url(imageDir:/allCourse/coursePopupWidget.png);} "
                                    "QLabel{background:transparent;color:#1ED278;font-size:18px;}"),
                     QString());
}

void CourseCombox::addItem(const QString &text)
{
    m_popup->addItem(text);
}

void CourseCombox::clearItems()
{
    m_popup->clearItems();
}

void CourseCombox::setText(const QString &text)
{
    m_label->setText(text);
}

QString CourseCombox::labelText() const
{
    return m_label->text();
}

QFont CourseCombox::textFont() const
{
    return m_label->font();
}

void CourseCombox::setTextFont(const QFont &font)
{
    m_label->setFont(font);
}

void CourseCombox::showPopup()
{
    // Shown before it is placed, so that its width is settled when the offset is computed.
    m_popup->show();
    // Centers the popup on the button: for widths 160 and 120 the offset is -20.
    const int x = -((m_popup->width() - width()) / 2);
    // A popup is placed in screen coordinates, hence the mapping; the 5 makes it overlap the
    // button's lower edge.
    m_popup->move(mapToGlobal(QPoint(x, height() - 5)));
}
