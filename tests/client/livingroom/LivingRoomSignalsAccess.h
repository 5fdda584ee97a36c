/*
 * Gives tests static accessors that take a LivingRoom by reference and hold no state of their own,
 * so each result reflects that window at the moment of the call. Most go through one of the
 * window's helper objects, such as its pages, exercises, boards or cards, and hand back the live
 * widget or timer rather than a copy. Two calls change the window's state directly: one sets the
 * game flag, and the other puts a live status into the lesson parameters and then shows the room.
 */
#pragma once

// What the signalling tests reach inside the classroom window: the pop-ups,
// pages and timers the dispatch leaves behind, and the restore of an entry.

#include "livingroom/LivingRoom.h"
#include "livingroom/SpeakInvitation.h"
#include "livingroom/LiveWebPages.h"
#include "livingroom/LiveGroupClass.h"
#include "livingroom/LiveExercises.h"
#include "livingroom/LiveBoards.h"
#include "classroom/ClassroomCards.h"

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

// Reads members of LivingRoom and of its helpers by name, so any of these that are not public need
// a friend declaration for exactly this class name in the class that owns them.
class LivingRoomTestAccess
{
public:
    static ASequenceFramePicturesAnimation *transition(LivingRoom &w) { return w.m_transitionAnimation; }
    // Writes the flag alone and opens or closes no page, so a test can set the game state without
    // loading a game.
    static void setGameShown(LivingRoom &w, bool shown) { w.m_pages->m_gameShown = shown; }
    static bool gameShown(LivingRoom &w) { return w.m_pages->isGameShown(); }
    static AWebInteractWidget *gamePage(LivingRoom &w) { return w.m_pages->game(); }
    static ALoadingPage *loadingPage(LivingRoom &w) { return w.m_exercises->loadingPage(); }
    static InteractQuestionWidget *question(LivingRoom &w) { return w.m_exercises->questionWidget(); }
    static EvaluationWidget *evaluation(LivingRoom &w) { return w.m_boards->evaluation(); }
    static AMaskPopWidget *speakInvite(LivingRoom &w) { return w.m_speakInvite->pop(); }
    // The reference is to the invitation's own timer, so stopping or restarting it acts on the
    // window itself, and it must not outlive that window.
    static QTimer &speakInviteTimer(LivingRoom &w) { return w.m_speakInvite->m_timer; }
    static QTimer &switchRoomTimer(LivingRoom &w) { return w.m_switchRoomTimer; }
    static NormalAnswerWidget *voteCard(LivingRoom &w) { return w.m_cards->answer(); }
    static VoteResultWidget *voteResult(LivingRoom &w) { return w.m_cards->voteResult(); }
    static APraiseWidget *praiseBoard(LivingRoom &w) { return w.m_boards->praise(); }
    static QTimer &groupInitTimer(LivingRoom &w) { return w.m_group->m_initTimer; }
    static void sign(LivingRoom &w) { w.m_boards->showSign(); }
    static AVoiceTalkWidget *voiceTalk(LivingRoom &w) { return w.m_exercises->voiceTalk(); }
    static AVoiceTalkController *voiceTalkController(LivingRoom &w) { return w.m_exercises->voiceTalkController(); }
    static QTimer &signCountDown(LivingRoom &w) { return w.m_boards->m_signCountDown; }
    // The restore of an entry with this live status in the lesson
    // parameters.
    static void restoreWith(LivingRoom &w, const QJsonObject &livingStatus)
    {
        // Inserting replaces an earlier livingStatus and leaves the other lesson parameters as
        // they were; it comes before the show so that the new status is already in place when the
        // room is shown.
        w.m_livingParams.insert(QStringLiteral("livingStatus"), livingStatus);
        w.showLivingRoom();
    }
};
