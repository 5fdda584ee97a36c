/*
 * Moves the hand-raising button through a stack of five pages. Each animation page and the static
 * button carry an "index" property, and their signals all end in updateStackedLayoutIndex(), which
 * reads that property from the sender to choose the next step. A click on page 1 only sets
 * m_clicked; the switch to page 2 waits for the running loop to finish. Outside callers set the
 * page through setHandsUpStatus(), whose status numbers are not page numbers.
 */
#include "group/HandsUpWidget.h"

#include "group/GroupRoomPictures.h"
#include "group/GroupRoomValues.h"

#include "widgets/APngAnimationLabel.h"

#include <QDebug>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>

HandsUpWidget::HandsUpWidget(QWidget *parent)
    : QWidget(parent)
{
    kwogroup::ensureGroupRoomPictures();
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);

    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    const char *const files[3] = {"imageDir:/groupRoom/raiseYourHand.png", "imageDir:/groupRoom/pleaseYourHand.png",
                                  "imageDir:/groupRoom/handsUpToStop.png"};
    for (int i = 0; i < 3; ++i) {
        m_pages[i] = new APngAnimationLabel(QString::fromLatin1(files[i]), this);
        // This is what updateStackedLayoutIndex() branches on, so it must equal the page's
        // position in the stack.
        m_pages[i]->setProperty("index", i);
        m_stack->addWidget(m_pages[i]);
        connect(m_pages[i], &APngAnimationLabel::movieFinished, this, &HandsUpWidget::updateStackedLayoutIndex);
    }
    connect(m_pages[1], &APngAnimationLabel::labelClicked, this, &HandsUpWidget::handsUp);

    auto *container = new QWidget(this);
    container->setFixedSize(93, 93);
    m_button = new QPushButton(container);
    m_button->setFixedSize(93, 93);
    m_button->setProperty("index", 3);
    m_button->setStyleSheet(
        QStringLiteral("QPushButton{border-image:url(imageDir:/groupRoom/handsUp.png)}"
                       "QPushButton:hover{border-image:url(imageDir:/groupRoom/handsUpHover.png)}"
                       "QPushButton:pressed{border-image:url(imageDir:/groupRoom/handsUpPressed.png)}"));
    m_mark = new QLabel(container);
    m_mark->setFixedSize(24, 24);
    m_mark->setStyleSheet(QStringLiteral("QLabel{border-image:url(imageDir:/groupRoom/mark.png)}"));
    m_mark->move(container->width() - m_mark->width(), 8);
    // Pages are numbered by the order of insertion: the three animations take 0 to 2, this
    // container 3 and the raised label 4. setHandsUpStatus() relies on that order.
    m_stack->addWidget(container);
    connect(m_button, &QPushButton::clicked, this, &HandsUpWidget::updateStackedLayoutIndex);

    auto *raised = new QLabel(this);
    raised->setFixedSize(93, 93);
    raised->setStyleSheet(QStringLiteral("QLabel{border-image:url(imageDir:/groupRoom/alreadyHandsUp.png)}"));
    m_stack->addWidget(raised);

    // The first animation's size becomes the size of the whole widget, whichever page is shown.
    setFixedSize(m_pages[0]->size());
}

HandsUpWidget::~HandsUpWidget()
{
    stopAnimations();
    m_button->setEnabled(false);
    m_mark->hide();
}

int HandsUpWidget::currentPage() const
{
    return m_stack->currentIndex();
}

APngAnimationLabel *HandsUpWidget::page(int index) const
{
    return index >= 0 && index < 3 ? m_pages[index] : nullptr;
}

void HandsUpWidget::stopAnimations()
{
    for (APngAnimationLabel *label : m_pages)
        label->stop();
}

void HandsUpWidget::setHandsUpStatus(int status)
{
    switch (status) {
    case 0:
        m_pages[0]->start();
        m_stack->setCurrentIndex(0);
        break;
    // Status and page cross over here: status 1 (raised) shows page 4, and status 2 (cannot raise)
    // shows page 3.
    case 1:
        stopAnimations();
        m_stack->setCurrentIndex(4);
        break;
    case 2:
        stopAnimations();
        m_stack->setCurrentIndex(3);
        break;
    default:
        qDebug() << "HandsUpWidget::setHandsUpStatus"
                 << "HandsUpStatus is " << status;
        // Returning here keeps both the page and m_status as they were.
        return;
    }
    m_status = status;
}

void HandsUpWidget::resetHandsUp()
{
    // The visible page is not changed; a caller that wants the first page again has to follow with
    // setHandsUpStatus(0).
    stopAnimations();
    m_button->setEnabled(true);
    m_mark->show();
    m_clicked = false;
    m_status = 0;
}

void HandsUpWidget::handsUp()
{
    m_clicked = true;
}

void HandsUpWidget::updateStackedLayoutIndex()
{
    // There is no sender when the slot is called directly as a function, and then nothing happens.
    const QObject *from = sender();
    if (!from)
        return;
    switch (from->property("index").toInt()) {
    case 0:
        m_pages[0]->stop();
        m_stack->setCurrentIndex(1);
        m_pages[1]->start();
        break;
    case 1:
        // This runs at the end of one inviting loop. Without a click the same loop starts again,
        // so it repeats until handsUp() has been called.
        if (m_clicked) {
            m_stack->setCurrentIndex(2);
            m_pages[1]->stop();
            // Case 2 disables this page when it ends, so it has to be enabled again for the next
            // raise.
            m_pages[2]->setEnabled(true);
            m_pages[2]->start();
        } else {
            m_stack->setCurrentIndex(1);
            m_pages[1]->start();
        }
        break;
    case 2:
        emit sigAddDot(QStringLiteral("KWOZXJSDZXZB_101"), grouproom::studentDotValue());
        m_pages[2]->stop();
        m_pages[2]->setEnabled(false);
        // The state is settled before studentHandsUp goes out, so a directly connected slot
        // already reads status 1 and no pending click. The stack stays on page 2 until
        // setHandsUpStatus() is called.
        m_status = 1;
        m_clicked = false;
        emit studentHandsUp();
        break;
    case 3:
        emit popupToast();
        break;
    default:
        break;
    }
}
