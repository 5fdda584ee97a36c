/*
 * Asks the local member to open the microphone and reports the answer to the controller as 1 or 0.
 * show() checks the member, builds the popup on first use and starts the wait; an answer, the
 * timeout, a controller exception or close() takes the popup down. The controller has to be set
 * before the first show(), because makePop() connects its exception signal only once.
 */
#include "livingroom/SpeakInvitation.h"

#include "lesson/LivingRoomController.h"
#include "lesson/VideoUser.h"
#include "widgets/AMaskPopWidget.h"
#include "widgets/AboveSiblings.h"
#include "widgets/ClearOfControls.h"

#include <trellis/AColorRadiusButton.h>

#include <QDebug>

SpeakInvitation::SpeakInvitation(QWidget *popupParent, int waitMs, int titleHeight, LocalUser localUser,
                                 Controls controls, QObject *parent)
    : QObject(parent)
    , m_popupParent(popupParent)
    , m_titleHeight(titleHeight)
    , m_localUser(std::move(localUser))
    , m_controls(std::move(controls))
{
    m_timer.setInterval(waitMs);
}

void SpeakInvitation::setController(LivingRoomController *controller)
{
    m_controller = controller;
}

void SpeakInvitation::makePop()
{
    m_pop = new AMaskPopWidget(m_popupParent);
    m_pop->setObjectName(QStringLiteral("speakInvitePop"));
    m_pop->confirmButton()->setObjectName(QStringLiteral("speakInviteAgree"));
    // Unanswered, it stays above the cards that open after it, and while
    // one is up it is only its card, clear of that card's controls.
    new AboveSiblings(m_pop, AboveSiblings::PendingQuestion);
    new ClearOfControls(m_pop, m_pop->card(), m_controls(), m_titleHeight);
    // The timer repeats, so it is stopped by hand. Hiding a QDialog emits neither accepted nor
    // rejected, so a timeout reports no answer.
    connect(&m_timer, &QTimer::timeout, this, [this]() {
        m_pop->hide();
        m_timer.stop();
    });
    connect(m_pop, &QDialog::accepted, this, [this]() {
        m_timer.stop();
        // Asked for again at answer time, since the local member may have changed or gone while
        // the question was up.
        VideoUser *local = m_localUser();
        if (!local || !local->isSpecialCourseStudent())
            return;
        // Agreeing with a microphone that isn't usable reports 0, the same as a refusal, and
        // leaves the audio flag alone.
        const bool micOk = local->isMicEnable();
        if (micOk)
            local->updateEnableAudio(true);
        if (m_controller)
            m_controller->specialCourseStudentMicrophoneOpened(micOk ? 1 : 0);
    });
    connect(m_pop, &QDialog::rejected, this, [this]() {
        m_timer.stop();
        VideoUser *local = m_localUser();
        if (!local || !local->isSpecialCourseStudent())
            return;
        local->updateEnableAudio(false);
        if (m_controller)
            m_controller->specialCourseStudentMicrophoneOpened(0);
    });
    if (m_controller)
        connect(m_controller.data(), &LivingRoomController::signalApprovalAudioException, m_pop, [this]() {
            // Flips the flag back: a member just set to enabled becomes disabled, and the other
            // way round.
            VideoUser *local = m_localUser();
            if (local && local->isSpecialCourseStudent())
                local->updateEnableAudio(!local->isEnableAudio());
            m_pop->hide();
        });
}

void SpeakInvitation::show()
{
    qInfo() << "LivingRoom::showSpeakInvitation";
    VideoUser *local = m_localUser();
    if (!local || !local->isMicEnable())
        return;
    if (!m_pop)
        makePop();
    // Both must hold to skip the question: an open microphone without the assistant's room live
    // still asks.
    if (local->isEnableAudio() && local->getAssistantRoomLiveStatus())
        return;
    if (m_pop->isVisible())
        return;
    m_pop->move(0, 0);
    // Sized at each showing, as the parent may have been resized since the last one.
    m_pop->setFixedSize(m_popupParent->size());
    m_pop->setPopType(1);
    m_pop->setTextWordWrap(true, 200);
    m_pop->setText(QStringLiteral("老师想和你语音交流，是否同意打开麦克风？"));
    m_pop->setButtonText(QStringLiteral("同意"));
    m_pop->show();
    m_pop->raise();
    // Starting a running timer restarts it, so each question gets the full wait.
    m_timer.start();
}

void SpeakInvitation::close()
{
    m_timer.stop();
    if (m_pop)
        m_pop->hide();
}

bool SpeakInvitation::isShown() const
{
    return m_pop && m_pop->isVisible();
}
