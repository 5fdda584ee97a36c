/*
 * Lets a test start a classroom interaction without a signalling message and then look at what it
 * left on screen. Each helper takes the window and forwards to a handler of the window itself or
 * to one of the objects it holds for exercises, web pages, boards, cards, rooms and the group
 * class. A test calls a starting helper first, reads the resulting widget with the matching
 * getter, and then ends or closes the interaction. No state is kept here, so everything a helper
 * changes lives in the window passed in, apart from one application property set for praise.
 */
#pragma once

// What the interaction tests reach inside the classroom window: the handlers
// that classroom messages call and the pop-ups, pages and timers they leave.

#include "livingroom/LivingRoom.h"

#include "livingroom/LiveBoards.h"
#include "livingroom/LiveExercises.h"
#include "livingroom/LiveGroupClass.h"
#include "livingroom/LiveRoomViews.h"
#include "livingroom/LiveWebPages.h"
#include "interactions/ACartoonPraiseWidget.h"
#include "classroom/ClassroomCards.h"
#include "interactions/ACourseRecommendWidget.h"
#include "widgets/ALoadingPage.h"
#include "interactions/ANormalPraiseWidget.h"
#include "group/APkEndWidget.h"
#include "interactions/APraiseEffectWidget.h"
#include "interactions/ARedPacketWidget.h"
#include "widgets/AToastWidget.h"
#include "voice/score/AVoiceScoreWidget.h"
#include "voice/talk/AVoiceTalkWidget.h"
#include "interactions/AWebInteractWidget.h"
#include "interactions/CheckInteractiveProblemWidget.h"
#include "interactions/EvaluationWidget.h"
#include "group/GroupLabel.h"
#include "InfoBoxAnswerer.h"
#include "interactions/InteractQuestionWidget.h"
#include "services/KWOPreloadManager.h"
#include "lesson/LivingRoomController.h"
#include "classroom/LivingRoomTitle.h"
#include "LogCapture.h"
#include "rooms/NormalRoom.h"
#include "rooms/NormalSitRoom.h"
#include "interactions/NormalAnswerCheckboxWidget.h"
#include "interactions/NormalAnswerWidget.h"
#include "OwnProgramFolder.h"
#include "QtTestHelpers.h"
#include "SchoolSim.h"
#include "interactions/SignInWidget.h"
#include "TempDir.h"
#include "lesson/VideoUser.h"
#include "interactions/VoteResultWidget.h"
#include "WidgetLegibility.h"
#include "ZipWriter.h"

#include <trellis/ABorderLabel.h>
#include <trellis/AImageButton.h>
#include <kwonetwork/KWONetworkCenter.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QGridLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QParallelAnimationGroup>
#include <QPushButton>
#include <QPropertyAnimation>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>

// The name has to match the friend declarations wherever a member reached here is not public, both
// in the window and in the objects it holds, since friendship with LivingRoom does not extend to
// them.
class LivingRoomTestAccess
{
public:
    static void voteEnd(LivingRoom &w, const QJsonObject &d) { w.OnVoteEnd(d); }
    // Goes straight to the exercise object, so nothing that the window's own message handling does
    // around this call is run.
    static void exerciseSend(LivingRoom &w, const QJsonValue &d) { w.m_exercises->openQuestion(d); }
    static void exerciseEnd(LivingRoom &w, const QJsonObject &d) { w.m_exercises->endQuestion(d); }
    static void voiceScoreStart(LivingRoom &w, const QVariantMap &d) { w.m_exercises->startVoiceScore(d); }
    static void voiceTalkStart(LivingRoom &w, const QJsonObject &d) { w.m_exercises->startVoiceTalk(d); }
    // The team result is read at the moment of the call, so a test of the two together opens the
    // result before the homework.
    static void homework(LivingRoom &w, const QJsonObject &d) { w.m_pages->startHomework(d, w.m_boards->pkEnd()); }
    static void redPacket(LivingRoom &w, const QJsonValue &d) { w.OnRedPacket(d); }
    static void interactListStart(LivingRoom &w, const QJsonObject &d) { w.m_pages->startInteractList(d); }
    // The end is sent with an empty object, so the page has to close without any field of the
    // message.
    static void interactListEnd(LivingRoom &w) { w.m_pages->endInteractList(QJsonObject()); }
    // The teacher's praise message names its praise, as the room's does.
    static void praiseStart(LivingRoom &w)
    {
        // The property belongs to the application, not the window: it stays "p-1" after the window
        // is gone, until something sets it again.
        qApp->setProperty("praiseLogId", "p-1");
        // Skin and video area are taken from the window now, so setSkin and any resizing must come
        // before this call.
        w.m_boards->startPraiseList(w.m_rooms->skin(), w.videoRect());
    }
    static void praiseEnd(LivingRoom &w) { w.m_boards->closePraise(); }
    static void sign(LivingRoom &w) { w.m_boards->showSign(); }
    static void recommend(LivingRoom &w) { w.showCourseRecommend(QVariantMap{{"courseId", "5101"}}); }
    static void closeRecommend(LivingRoom &w) { w.m_cards->closeCourseRecommend(); }
    static void game(LivingRoom &w, const QJsonObject &d) { w.m_pages->showGame(d); }
    // Unlike exerciseEnd, this enters through the window's handler and so covers what the window
    // adds to ending the question.
    static void exerciseEndMessage(LivingRoom &w, const QJsonObject &d) { w.onExerciseEnd(d); }
    static void closeAtClassOff(LivingRoom &w) { w.closeAtClassOff(); }
    static void gold(LivingRoom &w, QPoint from, int count) { w.playGoldFlyAnimation(from, count); }
    // Not a plain getter, despite the bool: it ends the loading page and passes on that call's
    // result. Use loadingPage to look without changing anything.
    static bool loadingPageEnd(LivingRoom &w) { return w.m_exercises->endLoadingPage(); }
    static bool recordedLessonOver(const LivingRoom &w) { return w.isRecordedLessonOver(); }
    static void hideVoiceScore(LivingRoom &w) { w.m_exercises->hideVoiceScore(); }

    // A const window still gives a mutable widget, because constness does not pass through the
    // pointer. Ask again after a close instead of keeping the old pointer.
    static NormalAnswerWidget *answer(const LivingRoom &w) { return w.m_cards->answer(); }
    static VoteResultWidget *voteResult(const LivingRoom &w) { return w.m_cards->voteResult(); }
    static ALoadingPage *loadingPage(const LivingRoom &w) { return w.m_exercises->loadingPage(); }
    static InteractQuestionWidget *question(const LivingRoom &w) { return w.m_exercises->questionWidget(); }
    static AVoiceScoreWidget *voiceScore(const LivingRoom &w) { return w.m_exercises->voiceScore(); }
    static AVoiceTalkWidget *voiceTalk(const LivingRoom &w) { return w.m_exercises->voiceTalk(); }
    static AWebInteractWidget *homeworkPage(const LivingRoom &w) { return w.m_pages->homework(); }
    static AWebInteractWidget *rankingPage(const LivingRoom &w) { return w.m_pages->ranking(); }
    static AWebInteractWidget *interactListPage(const LivingRoom &w) { return w.m_pages->interactList(); }
    static AWebInteractWidget *gamePage(const LivingRoom &w) { return w.m_pages->game(); }
    static bool gameShown(const LivingRoom &w) { return w.m_pages->isGameShown(); }
    static ARedPacketWidget *redPacketWidget(const LivingRoom &w) { return w.m_cards->redPacket(); }
    static APraiseWidget *praise(const LivingRoom &w) { return w.m_boards->praise(); }
    static SignInWidget *signIn(const LivingRoom &w) { return w.m_boards->signIn(); }
    // The timer itself, not a copy: a test can read whether it is active and its interval, but
    // cannot start or stop it through the const reference. The reference must not outlive the
    // window.
    static const QTimer &signCountDown(const LivingRoom &w) { return w.m_boards->m_signCountDown; }
    static ACourseRecommendWidget *recommendCard(const LivingRoom &w) { return w.m_cards->courseRecommend(); }
    static APkEndWidget *pkEnd(const LivingRoom &w) { return w.m_boards->pkEnd(); }
    static QParallelAnimationGroup *goldGroup(const LivingRoom &w) { return w.m_goldFlight.group(); }
    static QGridLayout *grid(const LivingRoom &w) { return w.m_gridLayout; }
    static void setSkin(LivingRoom &w, int skin) { w.m_rooms->setSkin(skin); }
    // Only the pointer is replaced: a notice already held is neither closed nor deleted, and the
    // new one gets no parent here.
    static void placeCheckNotice(LivingRoom &w, CheckInteractiveProblemWidget *n) { w.m_exercises->m_checkNotice = n; }
    static void closeCheckNotice(LivingRoom &w) { w.m_exercises->closeCheckNotice(); }
    static void speakingVideo(LivingRoom &w, bool flag, const QJsonObject &info)
    {
        w.m_group->showSpeakingStudentVideo(flag, info);
    }
};
