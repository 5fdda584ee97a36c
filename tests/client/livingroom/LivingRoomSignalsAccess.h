#pragma once

// What the signalling tests reach inside the classroom window: the pop-ups,
// pages and timers the dispatch leaves behind, and the restore of an entry.

#include "livingroom/LivingRoom.h"

#include "widgets/ALoadingPage.h"
#include "interactions/APraiseWidget.h"
#include "widgets/AMaskPopWidget.h"
#include "widgets/ASequenceFramePicturesAnimation.h"
#include "interactions/EvaluationWidget.h"
#include "interactions/InteractQuestionWidget.h"
#include "interactions/AWebInteractWidget.h"
#include "interactions/NormalAnswerWidget.h"
#include "interactions/VoteResultWidget.h"
#include "voice/talk/AVoiceTalkController.h"
#include "voice/talk/AVoiceTalkWidget.h"

#include <QJsonObject>
#include <QTimer>

class LivingRoomTestAccess
{
public:
    static ASequenceFramePicturesAnimation *transition(LivingRoom &w) { return w.m_transitionAnimation; }
    static void setGameShown(LivingRoom &w, bool shown) { w.m_gameWidgetShown = shown; }
    static bool gameShown(LivingRoom &w) { return w.m_gameWidgetShown; }
    static AWebInteractWidget *gamePage(LivingRoom &w) { return w.m_gameWidget; }
    static ALoadingPage *loadingPage(LivingRoom &w) { return w.m_questionPage.loadingPage(); }
    static InteractQuestionWidget *question(LivingRoom &w) { return w.m_questionWidget; }
    static EvaluationWidget *evaluation(LivingRoom &w) { return w.m_evaluationWidget; }
    static AMaskPopWidget *speakInvite(LivingRoom &w) { return w.m_speakInvitePop; }
    static QTimer &speakInviteTimer(LivingRoom &w) { return w.m_speakInviteTimer; }
    static QTimer &switchRoomTimer(LivingRoom &w) { return w.m_switchRoomTimer; }
    static NormalAnswerWidget *voteCard(LivingRoom &w) { return w.m_answerWidget; }
    static VoteResultWidget *voteResult(LivingRoom &w) { return w.m_voteResultWidget; }
    static APraiseWidget *praiseBoard(LivingRoom &w) { return w.m_praiseWidget; }
    static QTimer &groupInitTimer(LivingRoom &w) { return w.m_groupInitTimer; }
    static void sign(LivingRoom &w) { w.onShowSign(); }
    static AVoiceTalkWidget *voiceTalk(LivingRoom &w) { return w.m_voiceTalkWidget; }
    static AVoiceTalkController *voiceTalkController(LivingRoom &w) { return w.m_voiceTalkController; }
    static QTimer &signCountDown(LivingRoom &w) { return w.m_signCountDownTimer; }
    // The restore of an entry with this live status in the lesson
    // parameters.
    static void restoreWith(LivingRoom &w, const QJsonObject &livingStatus)
    {
        w.m_livingParams.insert(QStringLiteral("livingStatus"), livingStatus);
        w.showLivingRoom();
    }
};
