/*
 * Turns presses on an animated like button into a visible count and batched reports. Each press
 * raises the counter, adds a floating picture and adds to a pending sum, which a repeating timer
 * empties into one reportLikeCount signal. The counter and the sum are separate: the first is for
 * display and stops at a limit, the second holds what is still to be reported.
 */
#include "group/SpeakLikeAnimation.h"

#include "group/GroupRoomPictures.h"
#include "group/GroupRoomValues.h"

#include "widgets/APngAnimationLabel.h"
#include "interactions/ARandomImageWidget.h"

#include <QLabel>

SpeakLikeAnimation::SpeakLikeAnimation(QWidget *parent)
    : QWidget(parent)
{
    kwogroup::ensureGroupRoomPictures();
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(170, 478);

    m_praise = new ARandomImageWidget(this);
    m_praise->move(0, 0);
    m_praise->show();

    m_likeLabel = new APngAnimationLabel(QStringLiteral("imageDir:/groupRoom/praiseA.png"), this);
    m_likeLabel->jumpToNextFrame();
    // Centres the button under the floating pictures and sets it on the bottom edge of the 478 px
    // height.
    m_likeLabel->move((m_praise->width() - m_likeLabel->width()) / 2, 478 - m_likeLabel->height());
    m_likeLabel->show();

    m_counter = new QLabel(this);
    m_counter->setFixedSize(58, 30);
    m_counter->setAlignment(Qt::AlignCenter);
    m_counter->setTextFormat(Qt::PlainText);
    m_counter->setStyleSheet(QStringLiteral(
        "QLabel{background:#FFFFFF;border-radius:15px;text-align:center;color:#666666;font-size:18px;}"));
    m_counter->setText(QStringLiteral("0"));
    // Placed from the button's final y, so this has to follow its move; 170 - 58 puts the counter
    // flush with the right edge.
    m_counter->move(170 - 58, m_likeLabel->y() + 25);
    m_counter->hide();

    m_reportTimer.setInterval(ReportIntervalMs);
    connect(&m_reportTimer, &QTimer::timeout, this, &SpeakLikeAnimation::reportTimerTimeout);
    connect(m_likeLabel, &APngAnimationLabel::labelPressed, this, &SpeakLikeAnimation::likeAnimationLabelClicked);
    connect(m_likeLabel, &APngAnimationLabel::movieFinished, this, &SpeakLikeAnimation::likeAnimationFinished);
}

// Both ways reset and hide the counter. Enabling starts the report timer; disabling stops it and
// drops likes not yet reported.
void SpeakLikeAnimation::setLikeEnabled(bool enabled)
{
    if (enabled) {
        m_counter->setText(QStringLiteral("0"));
        m_counter->hide();
        m_reportTimer.start();
        return;
    }
    m_reportTimer.stop();
    m_pending = 0;
    m_counter->setText(QStringLiteral("0"));
    m_counter->hide();
}

void SpeakLikeAnimation::likeAnimationLabelClicked()
{
    emit sigAddDot(QStringLiteral("KWOZXJSDZXZB_102"), grouproom::studentDotValue());
    if (m_counter) {
        // The label's text is itself the stored count, so it must stay a plain number.
        const int shown = m_counter->text().toInt();
        if (m_counter->isHidden())
            m_counter->show();
        // At CounterMax the display stands still, but the press below still counts towards the
        // report.
        if (shown < CounterMax)
            m_counter->setText(QString::number(shown + 1));
        ++m_pending;
        m_praise->addRandomAnimation();
    }
    // A press during a running animation does not restart it; likeAnimationFinished makes it ready
    // again.
    if (m_ready && m_likeLabel) {
        m_likeLabel->start();
        m_ready = false;
    }
}

void SpeakLikeAnimation::likeAnimationFinished()
{
    m_ready = true;
}

// Seven presses between two ticks give one signal with 7; a tick without presses sends nothing.
void SpeakLikeAnimation::reportTimerTimeout()
{
    if (m_pending == 0)
        return;
    const int count = m_pending;
    // Emptied before the signal, so likes added while receivers run go into the next batch instead
    // of being wiped.
    m_pending = 0;
    emit reportLikeCount(count);
}
