// The reading of a line (VoiceTalkReading, the speech recorder) within a
// talk: starts the engine refuses, a failed reading on the reading page, a
// talk that ends while its score is awaited, and reading kinds and times of
// the school's replies beyond their range.

#include "VoiceTalkSession.h"

#include "QtTestHelpers.h"
#include "TempDir.h"

#include "voice/score/AVoiceInputWidget.h"
#include "voice/talk/AVoiceTalkPage.h"
#include "voice/talk/AVoiceTalkWidget.h"
#include "widgets/APngAnimationLabel.h"
#include "widgets/ARoundProcessor.h"

#include <phonex/Phonex.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QPointer>
#include <QTest>

using testsupport::waitUntil;
using voicetalktest::VoiceTalkSession;

// A reading the speech engine refuses to start is a failure of its own line,
// reported once, and settles (the second one with a huge reading time): once when the refusal comes after the warrant,
// once when it is the start's own answer; the earlier line's save stays.
TEST_F(VoiceTalkSession, ARefusedStartFailsItsOwnLineOnceAndSettles)
{
    ASSERT_TRUE(addUnknownReadingKindTopic());
    ASSERT_TRUE(startLiveTalk(false));
    const auto savesOf = [&](const QString &id) { return savesFor(id); };

    // The first reading fetches the warrant first; the engine refuses after it.
    controller->startMark(sentence(0), false);
    ASSERT_TRUE(waitUntil([&] { return savesOf("vt-s1") == 1; }, 15000));
    EXPECT_TRUE(waitUntil([&] { return controller->markState() == 0; }, 5000)) << controller->markState();
    // The reading page's stop of that line saves it no more.
    controller->stopMark(false, sentence(0));
    EXPECT_EQ(lastOf(bodies(kSave)).value("answer").toString(), "");
    ASSERT_EQ(toasts->count(), 1);

    // The next line: the warrant is at hand and the refusal is the start's answer.
    controller->receiveSignalMsg({{"typeCode", 4}, {"sort", 3}});
    ASSERT_EQ(controller->currentIndex(), 2);
    toasts->clear();
    // Its reading time is bounded before it becomes milliseconds: a huge one
    // asks for the longest reading, not for a wrapped one.
    QJsonObject longLine = sentence(2);
    longLine.insert("followTime", 4294968);
    controller->startMark(longLine, false);
    EXPECT_TRUE(log->has("duration:600000ms")) << "the reading's length wrapped";
    EXPECT_EQ(controller->markState(), 0);
    ASSERT_EQ(toasts->count(), 1);
    EXPECT_EQ(toasts->at(0).at(0).toString(), QStringLiteral("启动测试失败"));
    ASSERT_TRUE(waitUntil([&] { return savesOf("vt-s3") == 1; }));
    EXPECT_EQ(lastOf(bodies(kSave)).value("answer").toString(), "");
    controller->stopMark(false, longLine);
    EXPECT_FALSE(waitUntil([&] { return savesOf("vt-s1") > 1 || savesOf("vt-s3") > 1 || savesOf("") > 0; }, 500));
    EXPECT_EQ(toasts->count(), 1);
}

// The same in a replay, which records the microphone itself: a refused
// start fails its line once, is saved empty, and the talk settles.
TEST_F(VoiceTalkSession, InAReplayARefusedStartFailsItsOwnLineOnceAndSettles)
{
    ASSERT_TRUE(addUnknownReadingKindTopic());
    testsupport::TempDir tmp;
    ASSERT_TRUE(startReplayTalk(tmp));
    QSignalSpy result(controller.get(), &AVoiceTalkController::signalRecResultInfo);
    const auto savesOf = [&](const QString &id) { return savesFor(id); };

    for (const int line : {0, 2}) {
        SCOPED_TRACE(line);
        const QString id = sentence(line).value("id").toString();
        toasts->clear();
        controller->startMark(sentence(line), line == 2);
        ASSERT_TRUE(waitUntil([&] { return savesOf(id) == 1; }, 15000)) << controller->markState();
        EXPECT_TRUE(waitUntil([&] { return controller->markState() == 0; }, 5000)) << controller->markState();
        ASSERT_EQ(toasts->count(), 1);
        EXPECT_EQ(toasts->at(0).at(0).toString(), QStringLiteral("启动测试失败"));
        QJsonObject save;
        for (const QJsonValue &body : bodies(kSave)) {
            if (body.toObject().value("sentenceId").toString() == id)
                save = body.toObject();
        }
        EXPECT_EQ(save.value("answer").toString(), "");
        // The reading page's stop of the failed line saves nothing more.
        controller->stopMark(line == 2, sentence(line));
    }
    // The last line ended the talk: it settles, once.
    ASSERT_TRUE(waitUntil([&] { return result.count() == 1; }));
    EXPECT_FALSE(waitUntil([&] { return savesOf("vt-s1") > 1 || savesOf("vt-s3") > 1 || savesOf("") > 1; }, 500));
}

// The reading page learns that the reading of its line failed, whether the
// engine refuses after the warrant or at once: its ring stops, the
// microphone goes, and no stop of its own saves the line again.
TEST_F(VoiceTalkSession, AFailedReadingStopsTheReadingPageWithoutAStopOfItsOwn)
{
    ASSERT_TRUE(addUnknownReadingKindTopic());
    AVoiceTalkWidget popup;
    popup.resize(1366, 768);
    popup.show();
    popup.setController(controller.get());
    ASSERT_TRUE(startLiveTalk(false));
    AVoiceTalkPage *page = popup.readingPage();
    AVoiceInputWidget *input = page->voiceInput();
    QSignalSpy stops(page, &AVoiceTalkPage::sigStopRecord);

    for (const int line : {0, 2}) {
        SCOPED_TRACE(line);
        const QString id = sentence(line).value("id").toString();
        if (line == 2)
            controller->receiveSignalMsg({{"typeCode", 4}, {"sort", 3}, {"sentenceId", id}});
        ASSERT_EQ(page->readInfo().value("id").toString(), id);
        ASSERT_TRUE(input->isVisible());
        QTest::mouseClick(input->micLabel(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return savesFor(id) == 1; }, 15000));
        EXPECT_TRUE(waitUntil([&] { return !input->isRecording(); }, 5000));
        EXPECT_FALSE(input->timer()->isActive());
        EXPECT_EQ(input->ring()->value(), 0);
        EXPECT_FALSE(input->isVisible());
    }
    EXPECT_FALSE(waitUntil(
        [&] { return stops.count() > 0 || savesFor("vt-s1") > 1 || savesFor("vt-s3") > 1 || savesFor("") > 0; }, 500));
    EXPECT_EQ(stops.count(), 0);
}

TEST_F(VoiceTalkSession, EndingATalkDuringItsEvaluationLeavesNoLateSave)
{
    QSignalSpy frames(CSDKManager::GetSDKManagerInst(), &CSDKManager::sigReceiveAudioData);
    // A talk ended while its score is awaited saves nothing later.
    ASSERT_TRUE(startLiveTalk(false));
    const int savesBeforeStop = bodies(kSave).size();
    // The audio goes on between the turns: this turn's own frames.
    const int fedBefore = frames.count();
    controller->startMark(sentence(0), false);
    ASSERT_TRUE(waitUntil([&] { return frames.count() >= fedBefore + 30; }));
    controller->stopMark(false, sentence(0));
    controller->clearData(false);
    EXPECT_FALSE(
        waitUntil([&] { return bodies(kSave).size() > savesBeforeStop || controller->markState() != 0; }, 1500));

    // A recorder deleted with its controller during an evaluation ends it.
    ASSERT_TRUE(startLiveTalk(false));
    QPointer<Phonex> recorder = controller->recorder();
    controller->startMark(sentence(0), false);
    EXPECT_EQ(controller->markState(), 2);
    controller->clearData(false);
    controller.reset();
    EXPECT_TRUE(recorder.isNull());
    testsupport::processEventsFor(300);
}

// Numbers of the school's replies beyond their range: a reading kind and a
// reading time beyond any int, role codes, gold and scores beyond 64 bits.
// The kind is one the engine refuses, the reading asks for the longest
// time, and the gold and scores count as none.
TEST_F(VoiceTalkSession, NumbersOfTheSchoolsRepliesBeyondTheirRangeAreReadWithinIt)
{
    QJsonArray options;
    for (int i = 0; i < 4; ++i) {
        QJsonObject line = sentence(i);
        line.insert("followTime", 1e300);
        if (i == 3)
            line.insert("roleCode", -1e300);
        options.append(line);
    }
    for (const QJsonValue &kind : {QJsonValue(-2147483648.0), QJsonValue(1e300), QJsonValue(2147483648.0)}) {
        SCOPED_TRACE(kind.toDouble());
        ASSERT_TRUE(harness().sim().addRoute(
            QJsonDocument(QJsonObject{{"method", "POST"},
                                      {"path", "/tav/learning/studentWin/user/live/interact/topic/detail"},
                                      {"json", QJsonObject{{"success", true},
                                                           {"data", QJsonObject{{"topicSubType", kind},
                                                                                {"roleCode", 1e300},
                                                                                {"voiceTopicOptions", options}}}}}})
                .toJson(QJsonDocument::Compact)
                .toStdString()));
        ASSERT_TRUE(harness().sim().addRoute(
            R"({"method":"POST","path":"/tav/learning/studentWin/user/live/interact/answer/save",)"
            R"("bodyHas":{"talkSettlement":false},)"
            R"("json":{"success":true,"data":{"sentenceId":"vt-s1","voiceScores":{"overall":1e300}}}})"));
        ASSERT_TRUE(harness().sim().addRoute(
            R"({"method":"POST","path":"/tav/learning/studentWin/user/live/interact/answer/save",)"
            R"("bodyHas":{"talkSettlement":true},)"
            R"("json":{"success":true,"data":{"voiceTalkAvgScore":1e300,"coinsCount":-1e300}}})"));
        ASSERT_TRUE(startLiveTalk(false));
        log->clear();
        toasts->clear();
        scores->clear();
        controller->startMark(options.at(0).toObject(), false);
        EXPECT_TRUE(log->has("duration:600000ms")) << "the reading's length was not bounded";
        EXPECT_TRUE(log->has("core_type: audio_url")) << "the reading's kind was taken as a known one";
        ASSERT_TRUE(waitUntil([&] { return toasts->count() == 1; }, 15000));
        EXPECT_EQ(toasts->at(0).at(0).toString(), QStringLiteral("启动测试失败"));
        ASSERT_TRUE(waitUntil([&] { return scores->count() == 1; }));
        EXPECT_EQ(scores->at(0).at(0).toString(), "");

        QSignalSpy result(controller.get(), &AVoiceTalkController::signalRecResultInfo);
        controller->receiveSignalMsg({{"typeCode", 5}});
        ASSERT_TRUE(waitUntil([&] { return result.count() == 1; }));
        EXPECT_EQ(qApp->property("lessonGoldNum").toInt(), 10);
        controller->clearData(false);
    }
}
