// The voice talk controller over the SDK bridge, our own SDK, the simulated
// RTC world, the speech recorder and the local school server.

#include "VoiceTalkSession.h"

#include "PcmSignal.h"
#include "QtTestHelpers.h"
#include "TempDir.h"

#include "rtcsim/RtcSimControl.h"
#include "voice/score/AVoiceInputWidget.h"
#include "voice/score/AVoiceScoreDataController.h"
#include "voice/talk/AVoiceTalkPage.h"
#include "voice/talk/AVoiceTalkWidget.h"
#include "voice/talk/VoiceTalkRequests.h"
#include "voice/talk/VoiceTalkSaves.h"
#include "widgets/APngAnimationLabel.h"
#include "widgets/ARoundProcessor.h"

#include <kwonetwork/IKWOHttpOperator.h>
#include <kwonetwork/KWONetworkCenter.h>
#include <phonex/Phonex.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QPointer>
#include <QTest>

namespace control = rtcsim::control;
using testsupport::waitUntil;
using voicetalktest::VoiceTalkSession;

namespace {
const char kSave[] = "user/live/interact/answer/save";
const char kNotice[] = "voice/replay/replyNotice";

QJsonObject lastOf(const QJsonArray &array)
{
    return array.isEmpty() ? QJsonObject() : array.last().toObject();
}
} // namespace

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

// A pairing again (the same, a malformed one, one that leaves the student
// alone) while the talk runs and a settlement sent twice: the talk stays on
// its line, the student stays paired and the talk is settled once.
TEST_F(VoiceTalkSession, APairingAgainAndASecondSettlementChangeNothing)
{
    ASSERT_TRUE(startLiveTalk(false));
    log->clear();
    QJsonObject malformed = pairing();
    malformed.insert("players", "1");
    malformed.insert("opponentPlayers", QJsonObject{{"playerId", "2"}});
    QJsonObject alone = pairing(true);
    alone.insert("liveId", "temp-2");
    for (const QJsonObject &message : {pairing(), malformed, alone})
        controller->receiveSignalMsg(message);
    EXPECT_EQ(controller->currentIndex(), 0);
    EXPECT_EQ(items->count(), 1);
    EXPECT_FALSE(controller->isSingle());
    EXPECT_EQ(controller->opponentId(), "2");
    EXPECT_EQ(toasts->count(), 0);
    EXPECT_EQ(groupCalls(), QStringList());

    controller->receiveSignalMsg({{"typeCode", 5}});
    controller->receiveSignalMsg({{"typeCode", 5}});
    ASSERT_TRUE(waitUntil([&] { return savesFor("") == 1; }));
    EXPECT_FALSE(waitUntil([&] { return savesFor("") > 1; }, 500));
}

// Turns whose "sort" is no line of the four and partner's scores that are
// no whole number within 0..100 are dropped; later good ones still act.
TEST_F(VoiceTalkSession, TurnsAndScoresOutsideTheirRangeAreDropped)
{
    ASSERT_TRUE(startLiveTalk(false));
    const QJsonValue badSorts[] = {2147483648.0, 4294967298.0,     1e300,        -1e300, 0, 5, 2.5,
                                   "2x",         QJsonValue::Null, QJsonArray{2}};
    for (const QJsonValue &sort : badSorts)
        controller->receiveSignalMsg({{"typeCode", 4}, {"sort", sort}});
    EXPECT_EQ(controller->currentIndex(), 0);
    EXPECT_EQ(items->count(), 1);
    controller->receiveSignalMsg({{"typeCode", 6}, {"sort", "2"}});
    EXPECT_EQ(controller->currentIndex(), 1);

    const QJsonValue badScores[] = {101, -1, 1e300, 82.5, QString(5000, QLatin1Char('9')), "很好", true};
    for (const QJsonValue &score : badScores)
        controller->receiveSignalMsg({{"typeCode", 2}, {"score", score}, {"sentenceId", "vt-s2"}});
    EXPECT_EQ(scores->count(), 0);
    // A sentence id beyond 64 bits is no id.
    controller->receiveSignalMsg({{"typeCode", 2}, {"score", "100"}, {"sentenceId", 1e300}});
    ASSERT_EQ(scores->count(), 1);
    EXPECT_EQ(scores->at(0).at(0).toString(), "100");
    EXPECT_EQ(scores->at(0).at(1).toString(), "");
}

// Ids of the pushed exercise beyond 64 bits go out as no id.
TEST(VoiceTalkRequestsTest, IdsBeyondSixtyFourBitsAreSentEmpty)
{
    const QJsonObject exercise{{"exciseId", 2.2e34}, {"source", 3}, {"exciseLogId", -1e300}};
    const QJsonObject body = VoiceTalkRequests::topicDetail(exercise, false);
    EXPECT_EQ(body.value("topicId").toString(), "");
    EXPECT_EQ(body.value("logId").toString(), "");
    EXPECT_EQ(body.value("source").toString(), "3");
}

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

// A talk that ends while a recording is on its way to the storage service
// (the school server stalls on the storage token) lets that upload finish:
// the recording stays until it has been stored, and its line is saved for
// the talk it was read in. One that the server keeps waiting past the
// late-upload bound is dropped with its file, and nothing is saved.
TEST_F(VoiceTalkSession, EndingATalkDuringItsUploadSavesTheLineOnceTheSchoolIsBack)
{
    ASSERT_TRUE(startLiveTalk(false));
    // The server stalls on the storage token across the talk's end, and
    // answers after it. The process's uploader keeps the token of an earlier
    // test's upload: it is refused, so that this upload asks for a new one.
    ASSERT_TRUE(harness().sim().storage(R"({"expireToken":true})"));
    ASSERT_TRUE(
        harness().sim().addRoute(R"({"path":"/tav/teacher/tool/storage/token","delayMs":2500,"times":1,)"
                                 R"("json":{"success":true,"data":{"token":"stoken-late","businessKey":"bk-test"}}})"));
    QSignalSpy frames(CSDKManager::GetSDKManagerInst(), &CSDKManager::sigReceiveAudioData);
    controller->startMark(sentence(0), false);
    ASSERT_TRUE(waitUntil([&] { return frames.count() >= 10; }));
    controller->stopMark(false, sentence(0));
    ASSERT_TRUE(waitUntil([&] { return controller->markState() == 3; }, 15000));
    const QString wav = controller->wavPath();
    EXPECT_TRUE(QFile::exists(wav));
    const int saves = savesFor("vt-s1");
    controller->clearData(true);
    ASSERT_TRUE(waitUntil([&] { return !bodies(kNotice).isEmpty(); }));
    EXPECT_EQ(lastOf(bodies(kNotice)).value("outType").toInt(), 4);
    EXPECT_TRUE(QFile::exists(wav)) << "the recording went with its talk";
    EXPECT_EQ(controller->uploadsUnderWay(), 1);
    ASSERT_TRUE(waitUntil([&] { return savesFor("vt-s1") > saves; }, 30000)) << "the line was never saved";
    const QJsonObject save = lastOf(bodies(kSave));
    EXPECT_EQ(save.value("questionId").toString(), "vt-topic-1");
    EXPECT_EQ(save.value("playType").toInt(), 1);
    const QJsonObject answer = QJsonDocument::fromJson(save.value("answer").toString().toUtf8()).object();
    EXPECT_TRUE(answer.value("recordUrl").toString().contains("/storage/files/"));
    EXPECT_TRUE(answer.value("voiceData").toObject().contains("result"));
    EXPECT_FALSE(QFile::exists(wav));
    EXPECT_EQ(controller->uploadsUnderWay(), 0);
    EXPECT_EQ(toasts->count(), 0) << "nothing is said in a window that is gone";

    // Past the bound (the storage stalls on the upload's signature): the
    // upload stops, its file goes, and no save is sent.
    controller->setLateUploadMs(300);
    ASSERT_TRUE(startLiveTalk(false));
    ASSERT_TRUE(
        harness().sim().addRoute(R"({"path":"/api/upload/post/signature","method":"POST","delayMs":8000,"times":1,)"
                                 R"("json":{"errorCode":500,"message":"slow"}})"));
    // The audio goes on between the turns: this turn's own frames.
    const int fedBefore = frames.count();
    controller->startMark(sentence(0), false);
    ASSERT_TRUE(waitUntil([&] { return frames.count() >= fedBefore + 30; }));
    controller->stopMark(false, sentence(0));
    ASSERT_TRUE(waitUntil([&] { return controller->markState() == 3; }, 15000));
    const QString stalled = controller->wavPath();
    const int savesBeforeEnd = bodies(kSave).size();
    controller->clearData(false);
    ASSERT_TRUE(waitUntil([&] { return !QFile::exists(stalled); }, 5000));
    EXPECT_EQ(controller->uploadsUnderWay(), 0);
    EXPECT_FALSE(waitUntil([&] { return bodies(kSave).size() > savesBeforeEnd; }, 500));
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

// Once a talk is over (it closed itself, or the student closed it), the
// server's late messages of it act on nothing: its settlement message saves
// no empty settlement, and its pairing does not pair the next talk.
TEST_F(VoiceTalkSession, MessagesAfterTheTalkClosedActOnNothing)
{
    ASSERT_TRUE(startLiveTalk(false));
    controller->clearData(true);
    ASSERT_TRUE(waitUntil([&] { return !bodies(kNotice).isEmpty(); }));
    const int saves = bodies(kSave).size();
    controller->receiveSignalMsg({{"typeCode", 5}});
    controller->receiveSignalMsg({{"typeCode", 2}, {"score", "92"}, {"sentenceId", "vt-s2"}});
    controller->receiveSignalMsg(pairing());
    EXPECT_FALSE(waitUntil([&] { return bodies(kSave).size() > saves; }, 800)) << "a talk that is over was settled";
    EXPECT_EQ(scores->count(), 0);

    // The next talk waits for its own pairing before it shows or joins.
    log->clear();
    const int shown = topics->count();
    controller->getVoiceTalkTopic(exercise());
    ASSERT_TRUE(waitUntil([&] { return controller->topicData().contains("topicList"); }));
    EXPECT_EQ(topics->count(), shown);
    EXPECT_TRUE(groupCalls().filter("initTempLiveEngine").isEmpty());
    controller->receiveSignalMsg(pairing());
    EXPECT_EQ(topics->count(), shown + 1);
    EXPECT_EQ(groupCalls().filter("initTempLiveEngine").size(), 1);
}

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

// The voice score asks for its topic on the talk's path, and the topic of
// a talk that ended may be answered after the next one began: a talk sets
// up only the topic that its own request asked for.
TEST_F(VoiceTalkSession, ATalkTakesOnlyTheTopicOfItsOwnRequest)
{
    QSignalSpy answers(KWONetworkCenter::getInstance()->getIKWOHttpOperator()->getObject(),
                       SIGNAL(sglHttpRequestFinish(QString, QJsonObject, QString)));
    const auto topicAnswers = [&] {
        int count = 0;
        for (const QList<QVariant> &args : answers)
            count += args.at(0).toString().contains(QLatin1String(VoiceTalkRequests::kTopicDetailPath)) ? 1 : 0;
        return count;
    };
    const auto lineIds = [&] {
        QStringList ids;
        for (const QJsonValue &line : controller->topicData().value("topicList").toArray())
            ids << line.toObject().value("id").toString();
        return ids;
    };
    const QStringList ownLines{"vt-s1", "vt-s2", "vt-s3", "vt-s4"};

    // The talk's own topic comes late; the voice score's, asked for after
    // it, comes first.
    ASSERT_TRUE(addLateTopic("vt-topic-1", 2000));
    controller->getVoiceTalkTopic(exercise());
    AVoiceScoreDataController score;
    score.requestInteractDetail({{"exciseId", "vs-topic-9"}, {"source", 3}, {"exciseLogId", "log-9"}});
    ASSERT_TRUE(waitUntil([&] { return topicAnswers() == 1; }));
    ASSERT_FALSE(QJsonDocument(answers.at(0).at(1).toJsonObject()).toJson().contains("vt-s1"))
        << "the talk's topic came before the voice score's";
    EXPECT_FALSE(controller->topicData().contains("topicList")) << "the voice score's topic set the talk up";
    ASSERT_TRUE(waitUntil([&] { return topicAnswers() == 2; }));
    EXPECT_EQ(lineIds(), ownLines);
    controller->clearData(false);

    // A talk ends while its topic is on the way; the next talk has its own
    // when the first one's comes.
    answers.clear();
    ASSERT_TRUE(addLateTopic("vt-topic-old", 2000, {QJsonObject{{"id", "old-s1"}, {"roleCode", 1}}}));
    controller->getVoiceTalkTopic(exercise("vt-topic-old"));
    controller->clearData(false);
    ASSERT_TRUE(startLiveTalk(false));
    ASSERT_TRUE(waitUntil([&] { return topicAnswers() == 2; }));
    ASSERT_TRUE(QJsonDocument(answers.at(1).at(1).toJsonObject()).toJson().contains("old-s1"))
        << "the ended talk's topic came before the new one's";
    EXPECT_EQ(lineIds(), ownLines) << "the ended talk's topic replaced the new one's";
    EXPECT_EQ(topics->count(), 1);
    EXPECT_EQ(controller->currentIndex(), 0);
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

// A message whose kind or partner has a fraction names no kind and nobody:
// typeCode 4.6 does not settle the talk, 4.2 moves no line, and a quit of
// partner 2.5 leaves the student paired with partner 2.
TEST_F(VoiceTalkSession, AFractionNamesNoKindAndNoPartner)
{
    ASSERT_TRUE(startLiveTalk(false));
    const QJsonObject fractions[] = {
        {{"typeCode", 4.6}},
        {{"typeCode", "5.0"}},
        {{"typeCode", 4.2}, {"sort", 2}},
        {{"typeCode", 3.0000001}, {"opponentQvzStudentId", "2"}},
        {{"typeCode", 3}, {"opponentQvzStudentId", 2.5}},
        {{"typeCode", 3}, {"opponentQvzStudentId", "2.5"}},
    };
    for (const QJsonObject &message : fractions)
        controller->receiveSignalMsg(message);
    EXPECT_FALSE(waitUntil([&] { return savesFor("") > 0; }, 800)) << "a kind of 4.6 settled the talk";
    EXPECT_EQ(controller->currentIndex(), 0);
    EXPECT_FALSE(controller->isSingle());
    EXPECT_EQ(controller->opponentId(), "2");

    // The whole ones still act.
    controller->receiveSignalMsg({{"typeCode", 4}, {"sort", 2}});
    EXPECT_EQ(controller->currentIndex(), 1);
    controller->receiveSignalMsg({{"typeCode", 3}, {"opponentQvzStudentId", 2}});
    EXPECT_TRUE(controller->isSingle());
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

// When the school stalls on the last line's upload at the talk's end, the
// settlement waits for that line's save: it goes after it and carries its
// recording, whether the talk goes on or ends meanwhile.
TEST_F(VoiceTalkSession, TheSettlementFollowsTheLastLineWhenTheSchoolStalls)
{
    QSignalSpy frames(CSDKManager::GetSDKManagerInst(), &CSDKManager::sigReceiveAudioData);
    const auto readLine = [&](int index, bool isTalkEnd) {
        const int before = frames.count();
        controller->startMark(sentence(index), isTalkEnd);
        EXPECT_EQ(controller->markState(), 2);
        EXPECT_TRUE(waitUntil([&] { return frames.count() >= before + 30; }));
        controller->stopMark(isTalkEnd, sentence(index));
    };
    const auto recordingOf = [](const QJsonObject &save) {
        return QJsonDocument::fromJson(save.value("answer").toString().toUtf8()).object().value("recordUrl").toString();
    };
    for (const bool endsMeanwhile : {false, true}) {
        SCOPED_TRACE(endsMeanwhile ? "the talk ends meanwhile" : "the talk goes on");
        ASSERT_TRUE(harness().sim().clearRequests());
        ASSERT_TRUE(startLiveTalk(false));
        scores->clear();
        readLine(0, false);
        ASSERT_TRUE(waitUntil([&] { return scores->count() == 1; }, 20000));

        // The school stalls on the last line's upload: its storage token has
        // expired, and the new one comes late.
        ASSERT_TRUE(harness().sim().storage(R"({"expireToken":true})"));
        ASSERT_TRUE(harness().sim().addRoute(
            R"({"path":"/tav/teacher/tool/storage/token","delayMs":2500,"times":1,)"
            R"("json":{"success":true,"data":{"token":"stoken-late","businessKey":"bk-test"}}})"));
        controller->receiveSignalMsg({{"typeCode", 4}, {"sort", 3}});
        readLine(2, true);
        ASSERT_TRUE(waitUntil([&] { return controller->markState() == 3; }, 15000));
        controller->receiveSignalMsg({{"typeCode", 5}});
        if (endsMeanwhile)
            controller->clearData(false);
        ASSERT_TRUE(waitUntil([&] { return savesFor("") == 1; }, 30000));
        EXPECT_FALSE(waitUntil([&] { return savesFor("") > 1; }, 300));

        const QJsonArray saves = bodies(kSave);
        int last = -1;
        int settlement = -1;
        for (int i = 0; i < saves.size(); ++i) {
            const QString id = saves.at(i).toObject().value("sentenceId").toString();
            if (id == "vt-s3")
                last = i;
            if (id.isEmpty())
                settlement = i;
        }
        ASSERT_GE(last, 0) << "the last line was never saved";
        EXPECT_LT(last, settlement) << "the settlement went before the line it settles";
        const QString lastRecording = recordingOf(saves.at(last).toObject());
        EXPECT_FALSE(lastRecording.isEmpty()) << "the last line's upload failed";
        EXPECT_EQ(recordingOf(saves.at(settlement).toObject()), lastRecording);
        EXPECT_TRUE(saves.at(settlement).toObject().value("talkSettlement").toBool());
        controller->clearData(false);
    }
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
