// The voice talk controller over the SDK bridge, our own SDK, the simulated
// RTC world, the speech recorder and the local school server: whole talks,
// live and in a replay, from the topic and the pairing to the settlement.

#include "VoiceTalkSession.h"

#include "QtTestHelpers.h"
#include "TempDir.h"

#include "rtcsim/RtcSimControl.h"

#include <kwonetwork/IKWOHttpOperator.h>
#include <kwonetwork/KWONetworkCenter.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace control = rtcsim::control;
using testsupport::waitUntil;
using voicetalktest::VoiceTalkSession;

TEST_F(VoiceTalkSession, TopicAndPairingInEitherOrderStartOneGroupAndATurnIsScoredAndSaved)
{
    const QStringList joined{"initTempLiveEngine 880001 temp-1",
                             "JoinTempGroup",
                             "StartTempGroupPreview",
                             "StartPushInTempGroup",
                             "EnableLocalAudio true",
                             "MuteTempLocalVideoStream true",
                             "MuteTempLocalAudioStream true"};
    for (const bool pairingFirst : {false, true}) {
        SCOPED_TRACE(pairingFirst ? "pairing first" : "topic detail first");
        log->clear();
        topics->clear();
        items->clear();
        ASSERT_TRUE(startLiveTalk(pairingFirst));
        EXPECT_EQ(topics->count(), 1);
        EXPECT_EQ(groupCalls(), joined);
        EXPECT_EQ(items->last().at(0).toMap().value("sentenceId").toString(), "vt-s1");
        EXPECT_EQ(items->last().at(0).toMap().value("index").toInt(), 0);
        EXPECT_EQ(controller->opponentId(), "2");
        EXPECT_EQ(controller->myRole(), 1);
        const QJsonObject shown = topics->at(0).at(0).toJsonObject();
        EXPECT_EQ(shown.value("topicList").toArray().size(), 4);
        EXPECT_EQ(shown.value("playInfo").toObject().value("liveId").toString(), "temp-1");
        if (!pairingFirst) {
            controller->clearData(false);
            EXPECT_EQ(groupCalls().mid(joined.size()),
                      (QStringList{"StopTempGroupPreview", "StopPushInTempGroup", "LeaveTempGroup"}));
        }
    }

    // A turn: the audio goes on, the student's frames are fed, the audio goes
    // off, the recording is uploaded and saved with its sentence, and the
    // saved score comes back for that sentence.
    log->clear();
    QSignalSpy frames(CSDKManager::GetSDKManagerInst(), &CSDKManager::sigReceiveAudioData);
    controller->startMark(sentence(0), false);
    EXPECT_EQ(controller->markState(), 2);
    EXPECT_EQ(groupCalls(), QStringList{"MuteTempLocalAudioStream false"});
    ASSERT_TRUE(waitUntil([&] { return frames.count() >= 20; }));
    controller->stopMark(false, sentence(0));
    EXPECT_EQ(groupCalls().last(), "MuteTempLocalAudioStream true");
    ASSERT_TRUE(waitUntil([&] { return scores->count() == 1; }, 20000)) << toasts->count();
    EXPECT_EQ(scores->at(0).at(0).toString(), "82");
    EXPECT_EQ(scores->at(0).at(1).toString(), "vt-s1");
    EXPECT_EQ(controller->markState(), 0);

    const QJsonObject save = lastOf(bodies(kSave));
    EXPECT_EQ(save.value("sentenceId").toString(), "vt-s1");
    EXPECT_EQ(save.value("interactType").toInt(), 2);
    EXPECT_EQ(save.value("playType").toInt(), 1);
    EXPECT_FALSE(save.value("isTalkEnd").toBool());
    EXPECT_FALSE(save.value("talkSettlement").toBool());
    EXPECT_EQ(save.value("questionId").toString(), "vt-topic-1");
    EXPECT_EQ(save.value("source").toInt(), 3);
    const QJsonObject answer = QJsonDocument::fromJson(save.value("answer").toString().toUtf8()).object();
    EXPECT_TRUE(answer.value("recordUrl").toString().contains("/storage/files/"))
        << answer.value("recordUrl").toString().toStdString();
    EXPECT_TRUE(answer.value("voiceData").toObject().contains("result"));
    EXPECT_EQ(testsupport::jsonArray(harness().sim().uploads()).size(), 1);
    EXPECT_FALSE(controller->wavPath().isEmpty());
    EXPECT_FALSE(QFile::exists(controller->wavPath()));
    EXPECT_EQ(toasts->count(), 0);
    // With a partner the server moves the turns: the controller waits.
    EXPECT_EQ(controller->currentIndex(), 0);

    // A recording is saved for the line it was read for, also when the
    // server moved on to the next line during its upload (a slow signature).
    ASSERT_TRUE(
        harness().sim().addRoute(R"({"method":"POST","path":"/api/upload/post/signature","delayMs":1200,"times":1,)"
                                 R"("json":{"errorCode":500,"message":"slow"}})"));
    controller->receiveSignalMsg({{"typeCode", 4}, {"sort", 3}});
    // The audio goes on between the turns: this turn's own frames.
    const int fedBefore = frames.count();
    controller->startMark(sentence(2), false);
    ASSERT_TRUE(waitUntil([&] { return frames.count() >= fedBefore + 40; }));
    controller->stopMark(false, sentence(2));
    ASSERT_TRUE(waitUntil([&] { return controller->markState() == 3; }, 15000));
    // On its way the recording lies in the user's own folder, for the user only.
    const QFileInfo wav(controller->wavPath());
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                      | QFile::WriteOther | QFile::ExeOther;
    EXPECT_TRUE(wav.exists());
    EXPECT_EQ(wav.permissions() & others, QFile::Permissions());
    EXPECT_NE(wav.absolutePath(), QDir::tempPath());
    EXPECT_EQ(QFileInfo(wav.absolutePath()).permissions() & others, QFile::Permissions());
    controller->receiveSignalMsg({{"typeCode", 4}, {"sort", 4}});
    EXPECT_EQ(controller->currentIndex(), 3);
    ASSERT_TRUE(waitUntil([&] { return lastOf(bodies(kSave)).value("sentenceId").toString() == "vt-s3"; }, 20000));
    for (const QJsonValue &body : bodies(kSave))
        EXPECT_NE(body.toObject().value("sentenceId").toString(), "vt-s4");
}

TEST_F(VoiceTalkSession, APartnerGoingOfflineLeavesTheStudentAloneAndTheSettlementAddsGold)
{
    ASSERT_TRUE(startLiveTalk(false));
    QSignalSpy otherAudio(controller.get(), &AVoiceTalkController::signalRecOtherAudio);
    control::join("1400", "990001", "tav_s_2");
    control::publish("1400", "990001", "tav_s_2", false, true);
    ASSERT_TRUE(waitUntil([&] { return otherAudio.count() >= 1; }));
    EXPECT_TRUE(otherAudio.last().at(0).toBool());

    // The server moves the turn to the partner; the partner's score comes.
    controller->receiveSignalMsg({{"typeCode", 4}, {"sort", 2}, {"sentenceId", "vt-s2"}});
    EXPECT_EQ(controller->currentIndex(), 1);
    EXPECT_EQ(items->last().at(0).toMap().value("index").toInt(), 1);
    controller->receiveSignalMsg({{"typeCode", 2}, {"score", 75}, {"sentenceId", "vt-s2"}});
    EXPECT_EQ(scores->last().at(0).toString(), "75");
    EXPECT_EQ(scores->last().at(1).toString(), "vt-s2");

    // The partner goes away during the partner's line: alone, the student
    // goes on with the next own line and the server hears outType 3.
    control::leave("1400", "990001", "tav_s_2");
    ASSERT_TRUE(waitUntil([&] { return controller->isSingle(); }));
    EXPECT_EQ(controller->currentIndex(), 2);
    EXPECT_EQ(items->last().at(0).toMap().value("sentenceId").toString(), "vt-s3");
    ASSERT_TRUE(waitUntil([&] { return !bodies(kNotice).isEmpty(); }));
    const QJsonObject notice = lastOf(bodies(kNotice));
    EXPECT_EQ(notice.value("outType").toInt(), 3);
    EXPECT_EQ(notice.value("logId").toString(), "log-77");

    // The settlement: its reply brings the average and adds the coins.
    QSignalSpy result(controller.get(), &AVoiceTalkController::signalRecResultInfo);
    controller->receiveSignalMsg({{"typeCode", 5}});
    ASSERT_TRUE(waitUntil([&] { return result.count() == 1; }));
    EXPECT_EQ(result.at(0).at(0).toJsonObject().value("voiceTalkAvgScore").toInt(), 79);
    EXPECT_EQ(qApp->property("lessonGoldNum").toInt(), 15);
    const QJsonObject settlement = lastOf(bodies(kSave));
    EXPECT_TRUE(settlement.value("talkSettlement").toBool());
    EXPECT_TRUE(settlement.value("isTalkEnd").toBool());
    EXPECT_EQ(settlement.value("sentenceId").toString(), "");
}

TEST_F(VoiceTalkSession, AReplayReadsOnlyOwnSentencesAndSettlesAfterTheLast)
{
    testsupport::TempDir tmp;
    ASSERT_TRUE(startReplayTalk(tmp));
    QSignalSpy result(controller.get(), &AVoiceTalkController::signalRecResultInfo);
    const QJsonObject playInfo = topics->at(0).at(0).toJsonObject().value("playInfo").toObject();
    EXPECT_TRUE(playInfo.value("single").toBool());
    EXPECT_EQ(playInfo.value("players").toArray().at(0).toObject().value("playerId").toString(), "1");
    EXPECT_EQ(playInfo.value("players").toArray().at(0).toObject().value("playerRole").toInt(), 1);

    // A turn read into the microphone is scored, uploaded and saved, and the
    // student moves to the next own line; a turn that ends without a
    // recording is saved empty.
    controller->startMark(sentence(0), false);
    ASSERT_EQ(controller->markState(), 2);
    testsupport::processEventsFor(800); // part of the reading plays
    controller->stopMark(false, sentence(0));
    ASSERT_TRUE(waitUntil([&] { return items->count() == 2; }, 20000));
    ASSERT_TRUE(waitUntil([&] { return scores->count() == 1; }));
    EXPECT_EQ(scores->at(0).at(1).toString(), "vt-s1");
    controller->stopMark(true, sentence(2));
    ASSERT_TRUE(waitUntil([&] { return result.count() == 1; }));
    QStringList read;
    for (const QList<QVariant> &item : *items)
        read << item.at(0).toMap().value("sentenceId").toString();
    EXPECT_EQ(read, (QStringList{"vt-s1", "vt-s3"}));

    // The two turns go out at once, so the server may record them in either order.
    const QJsonArray saves = bodies(kSave);
    ASSERT_EQ(saves.size(), 3);
    const struct
    {
        const char *sentenceId;
        bool talkEnd;
        bool settlement;
    } expected[] = {{"vt-s1", false, false}, {"vt-s3", true, false}, {"", true, true}};
    for (const auto &e : expected) {
        SCOPED_TRACE(e.sentenceId);
        QJsonObject body;
        for (const QJsonValue &save : saves) {
            if (save.toObject().value("sentenceId").toString() == e.sentenceId)
                body = save.toObject();
        }
        ASSERT_FALSE(body.isEmpty());
        EXPECT_EQ(body.value("isTalkEnd").toBool(), e.talkEnd);
        EXPECT_EQ(body.value("talkSettlement").toBool(), e.settlement);
        EXPECT_EQ(body.value("answer").toString().contains("recordUrl"), e.sentenceId == std::string("vt-s1"));
        EXPECT_EQ(body.value("playType").toInt(), 2);
    }
    // No group in a replay: nothing is joined or muted.
    EXPECT_TRUE(groupCalls().filter("initTempLiveEngine").isEmpty());
    EXPECT_TRUE(groupCalls().filter("MuteTempLocalAudioStream").isEmpty());
}

TEST_F(VoiceTalkSession, FailuresStillSaveTheTurnAndStrayMessagesChangeNothing)
{
    ASSERT_TRUE(startLiveTalk(false));
    QSignalSpy exits(controller.get(), &AVoiceTalkController::signalExitVoiceTalk);

    // Messages that name nothing of this talk.
    const QJsonObject stray[] = {
        {{"typeCode", 4}, {"sort", 1}},                   // not beyond the current line
        {{"typeCode", 6}, {"sort", 9}},                   // outside the list
        {{"typeCode", 3}, {"opponentQvzStudentId", "7"}}, // another student
        {{"typeCode", 8}},
    };
    for (const QJsonObject &message : stray)
        controller->receiveSignalMsg(message);
    EXPECT_EQ(controller->currentIndex(), 0);
    EXPECT_FALSE(controller->isSingle());
    EXPECT_EQ(items->count(), 1);

    // A save of someone else on the same path is not this talk's.
    const int savesBefore = bodies(kSave).size();
    KWONetworkCenter::getInstance()->getIKWOHttpOperator()->post(
        QJsonObject{{"Content-Type", "application/json"}},
        QJsonObject{{"interactType", 2}, {"talkSettlement", false}, {"sentenceId", "vt-s1"}},
        QStringLiteral("tav/learning/studentWin/user/live/interact/answer/save"), QString());
    ASSERT_TRUE(waitUntil([&] { return bodies(kSave).size() == savesBefore + 1; }));

    // Without a microphone the turn is saved empty, with a toast.
    for (const auto &device : control::devices(0))
        control::unplugDevice(0, device.id);
    controller->startMark(sentence(0), false);
    EXPECT_EQ(controller->markState(), 0);
    ASSERT_EQ(toasts->count(), 1);
    EXPECT_EQ(toasts->at(0).at(0).toString(), QStringLiteral("没有麦克风，录音失败！"));
    ASSERT_TRUE(waitUntil([&] { return bodies(kSave).size() == savesBefore + 2; }));
    const QJsonObject empty = lastOf(bodies(kSave));
    EXPECT_EQ(empty.value("answer").toString(), "");
    EXPECT_EQ(empty.value("sentenceId").toString(), "vt-s1");
    // Only this talk's own save reply shows a score.
    ASSERT_TRUE(waitUntil([&] { return scores->count() == 1; }));
    EXPECT_FALSE(waitUntil([&] { return scores->count() > 1; }, 500));

    // A topic the server refuses ends the talk.
    controller->clearData(false);
    ASSERT_TRUE(harness().sim().addRoute(
        R"({"method":"POST","path":"/tav/learning/studentWin/user/live/interact/topic/detail",)"
        R"("bodyHas":{"topicId":"vt-refused"},"json":{"success":false,"message":"no topic"}})"));
    controller->getVoiceTalkTopic(exercise("vt-refused"));
    ASSERT_TRUE(waitUntil([&] { return exits.count() == 1; }));
    EXPECT_TRUE(exits.at(0).at(0).toBool());
}
