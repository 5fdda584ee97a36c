// The answer saves (VoiceTalkSaves) within a talk: saves the school refuses
// are told and sent again within bounds, and the answers of an ended talk's
// saves act on no later talk.

#include "VoiceTalkSession.h"

#include "QtTestHelpers.h"

#include "voice/talk/VoiceTalkSaves.h"

#include <QCoreApplication>

using testsupport::waitUntil;
using voicetalktest::VoiceTalkSession;

// A line or a settlement that the school refuses (a server error, or an
// answer that is no success) is told as the cards tell it and sent again,
// at most three times in all; the answer of the send that went through
// shows its score or result once.
TEST_F(VoiceTalkSession, ASaveTheSchoolRefusesIsToldAndSentAgainWithinBounds)
{
    ASSERT_TRUE(startLiveTalk(false));
    controller->setSaveResendDelayMs(50);
    QSignalSpy result(controller.get(), &AVoiceTalkController::signalRecResultInfo);
    const QString savePath = "/tav/learning/studentWin/user/live/interact/answer/save";
    const struct
    {
        const char *name;
        int sort; // the line made current and saved empty; 0: the settlement
        const char *refusal;
        int sends;
    } cases[] = {
        {"server error once", 1, R"("status":500,"times":1,"json":{"success":false})", 2},
        {"error answer once", 3, R"("times":1,"json":{"success":false,"message":"busy"})", 2},
        {"settlement refused once", 0, R"("status":503,"times":1,"body":"down")", 2},
        {"server error always", 4, R"("status":500,"json":{"success":false})", 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        toasts->clear();
        scores->clear();
        const QString line = c.sort > 0 ? sentence(c.sort - 1).value("id").toString() : QString();
        const QString bodyHas = c.sort > 0 ? QString(R"({"sentenceId":"%1"})").arg(line)
                                           : QString(R"({"talkSettlement":true})");
        ASSERT_TRUE(harness().sim().addRoute(QString(R"({"method":"POST","path":"%1","bodyHas":%2,%3})")
                                                 .arg(savePath, bodyHas, c.refusal)
                                                 .toStdString()));
        if (c.sort > 1)
            controller->receiveSignalMsg({{"typeCode", 4}, {"sort", c.sort}});
        if (c.sort > 0)
            controller->stopMark(false, sentence(c.sort - 1));
        else
            controller->receiveSignalMsg({{"typeCode", 5}});
        ASSERT_TRUE(waitUntil([&] { return savesFor(line) == c.sends; }, 15000)) << savesFor(line);
        const bool through = c.sends < VoiceTalkSaves::kMaxSends;
        if (through && c.sort > 0)
            ASSERT_TRUE(waitUntil([&] { return scores->count() == 1; }));
        if (through && c.sort == 0)
            ASSERT_TRUE(waitUntil([&] { return result.count() == 1; }));
        if (!through)
            ASSERT_TRUE(waitUntil([&] { return log->has("the save is lost"); }));
        EXPECT_FALSE(waitUntil([&] { return savesFor(line) > c.sends; }, 400)) << "sent once more than it was refused";
        EXPECT_TRUE(controller->saveRequestIds().isEmpty());
        ASSERT_EQ(toasts->count(), 1);
        EXPECT_EQ(toasts->at(0).at(0).toString(), QStringLiteral("提交失败"));
        EXPECT_EQ(scores->count(), through && c.sort > 0 ? 1 : 0);
    }
    EXPECT_EQ(result.count(), 1);
    EXPECT_EQ(savesFor(""), 2);
}

// A refused save of a talk that ended goes again for that talk; its answer
// shows nothing in the next talk, and nothing is said there.
TEST_F(VoiceTalkSession, ARefusedSaveOfAnEndedTalkActsOnNoLaterTalk)
{
    ASSERT_TRUE(startLiveTalk(false));
    controller->setSaveResendDelayMs(1500);
    ASSERT_TRUE(harness().sim().addRoute(
        R"({"method":"POST","path":"/tav/learning/studentWin/user/live/interact/answer/save",)"
        R"("bodyHas":{"sentenceId":"vt-s1"},"status":500,"times":1,"json":{"success":false}})"));
    controller->stopMark(false, sentence(0));
    ASSERT_TRUE(waitUntil([&] { return toasts->count() == 1; }));
    controller->clearData(false);
    ASSERT_TRUE(startLiveTalk(false));
    toasts->clear();
    ASSERT_TRUE(waitUntil([&] { return savesFor("vt-s1") == 2; }, 15000));
    EXPECT_FALSE(waitUntil([&] { return scores->count() > 0 || toasts->count() > 0; }, 600))
        << "the ended talk's save showed in the next one";
    EXPECT_EQ(controller->currentIndex(), 0);
}

// The settlement's answer that comes after its talk ended (the student
// closed the talk, and the next one began) adds its gold all the same, and
// shows its result in no later talk.
TEST_F(VoiceTalkSession, ALateSettlementAnswerAddsItsGoldAndShowsNothing)
{
    ASSERT_TRUE(startLiveTalk(false));
    QSignalSpy result(controller.get(), &AVoiceTalkController::signalRecResultInfo);
    ASSERT_TRUE(
        harness().sim().addRoute(R"({"method":"POST","path":"/tav/learning/studentWin/user/live/interact/answer/save",)"
                                 R"("bodyHas":{"talkSettlement":true},"delayMs":1500,"times":1,)"
                                 R"("json":{"success":true,"data":{"voiceTalkAvgScore":66,"coinsCount":5}}})"));
    controller->receiveSignalMsg({{"typeCode", 5}});
    ASSERT_TRUE(waitUntil([&] { return savesFor("") == 1; }));
    controller->clearData(false);
    ASSERT_TRUE(startLiveTalk(false));
    ASSERT_TRUE(waitUntil([&] { return qApp->property("lessonGoldNum").toInt() == 15; }, 10000))
        << "the gold of the ended talk was dropped: " << qApp->property("lessonGoldNum").toInt();
    EXPECT_FALSE(waitUntil([&] { return result.count() > 0; }, 300));
    EXPECT_EQ(result.count(), 0) << "the ended talk's result showed in the next one";
}
