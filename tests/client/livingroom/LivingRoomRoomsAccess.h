/*
 * Forwards test calls straight to the classroom window's members and to the helper objects it
 * holds, such as its group class, link-mic, boards and pages. Each function takes the window first
 * and acts on it at once. Some start a handler as a classroom message would, some set a flag, and
 * the rest hand back a timer or pop-up to look at. What is handed back still belongs to the
 * window, so a test takes it again after any step that may replace it and drops it before deleting
 * the window.
 */
#pragma once

// What the room, link-mic, group and state-slot tests reach inside the
// classroom window: the handlers that classroom messages call, and the
// pop-ups and timers they leave behind.

#include "livingroom/LivingRoom.h"

#include "livingroom/KickOffNotice.h"
#include "livingroom/LiveBoards.h"
#include "livingroom/LiveExercises.h"
#include "livingroom/LiveGroupClass.h"
#include "livingroom/LiveLinkMic.h"
#include "livingroom/LiveRoomViews.h"
#include "livingroom/LiveWebPages.h"
#include "livingroom/SpeakInvitation.h"
#include "widgets/AMaskPopWidget.h"
#include "widgets/ASequenceFramePicturesAnimation.h"
#include "interactions/AWebInteractWidget.h"
#include "interactions/CheckInteractiveProblemWidget.h"
#include "interactions/APraiseWidget.h"
#include "interactions/EvaluationWidget.h"
#include "group/SettlementWidget.h"

// Has no state of its own; the timers come back as references into the window and its helpers, so
// they end with them.
class LivingRoomTestAccess
{
public:
    static void switchRoom(LivingRoom &w, int type) { w.switchRoom(type); }
    static void playTransitionTo(LivingRoom &w, int room)
    {
        // The target room travels as a property of the animation, since playCATransition takes no
        // argument; it must be set before the call.
        w.m_transitionAnimation->setProperty("livingRoomType", room);
        w.playCATransition();
    }
    static ASequenceFramePicturesAnimation *transition(LivingRoom &w) { return w.m_transitionAnimation; }
    // A transition whose frames could not be found.
    static void dropTransitionFrames(LivingRoom &w)
    {
        // Given no pictures, so it has nothing to play; as a child of the main back widget it is
        // deleted with it.
        auto *bare = new ASequenceFramePicturesAnimation(w.m_mainbackWidget);
        bare->hide();
        // Pointers taken earlier through transition() dangle from here on; the member is set to
        // the new object right after.
        delete w.m_transitionAnimation;
        w.m_transitionAnimation = bare;
    }
    static QTimer &switchTimer(LivingRoom &w) { return w.m_switchRoomTimer; }
    static QTimer &groupInitTimer(LivingRoom &w) { return w.m_group->m_initTimer; }
    static QTimer &speakingVideoTimer(LivingRoom &w) { return w.m_group->m_speakingVideoTimer; }
    static QTimer &speakInviteTimer(LivingRoom &w) { return w.m_speakInvite->m_timer; }
    static AMaskPopWidget *speakInvitePop(LivingRoom &w) { return w.m_speakInvite->pop(); }
    static void showSpeakInvitation(LivingRoom &w) { w.m_speakInvite->show(); }
    static void linkmicStarted(LivingRoom &w) { w.m_linkMic->start(); }
    static void linkmicFinished(LivingRoom &w) { w.m_linkMic->finish(); }
    static void studentLinkmicStarted(LivingRoom &w, const QVariantMap &data) { w.m_linkMic->studentStarted(data); }
    static void studentLinkmicFinished(LivingRoom &w, const QVariantMap &data) { w.m_linkMic->studentFinished(data); }
    static void switchPushRoom(LivingRoom &w, const QJsonObject &data) { w.m_group->switchPushRoom(data); }
    static void endGroupSpeaking(LivingRoom &w, bool force) { w.m_group->endSpeaking(force); }
    static void setSkin(LivingRoom &w, int skin) { w.m_rooms->setSkin(skin); }
    static void setTeacherClassOn(LivingRoom &w, bool on) { w.m_teacherClassOn = on; }
    static void setImMuted(LivingRoom &w, bool muted) { w.m_imMuted = muted; }
    static AWebInteractWidget *homeworkPage(LivingRoom &w) { return w.m_pages->homework(); }
    static SettlementWidget *settlement(LivingRoom &w) { return w.m_boards->settlement(); }
    // Null as long as no board was made, as after a praise status with log id "0".
    static APraiseWidget *praiseBoard(LivingRoom &w) { return w.m_boards->praise(); }
    static EvaluationWidget *evaluation(LivingRoom &w) { return w.m_boards->evaluation(); }
    // The entry restore of a lesson whose live status is this.
    static void restoreWith(LivingRoom &w, const QJsonObject &livingStatus)
    {
        // Replaces just the live status; the lesson's other parameters stay as fetched. It has to
        // be in place before showLivingRoom lays the room out from them.
        w.m_livingParams.insert(QStringLiteral("livingStatus"), livingStatus);
        w.showLivingRoom();
    }
    static CheckInteractiveProblemWidget *checkNotice(LivingRoom &w) { return w.m_exercises->checkNotice(); }
    static QWidget *kickOffCover(LivingRoom &w) { return w.m_kickOff->cover(); }
    // Null again once the dialog has ended, so it is read while the dialog is open.
    static AMaskPopWidget *kickOffPop(LivingRoom &w) { return w.m_kickOff->pop(); }
};
