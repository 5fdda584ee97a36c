// The recordings on their way to the storage service (VoiceTalkUploads)
// when the school stalls: a talk that ends during an upload, within and past
// the late-upload bound, and the settlement that waits for the last line.

#include "VoiceTalkSession.h"

#include "QtTestHelpers.h"

#include <QFile>
#include <QJsonDocument>

using testsupport::waitUntil;
using voicetalktest::VoiceTalkSession;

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

// The student starts the next line while the last line's recording is still
// on its way (the school holds the storage token back). That upload, when it
// starts and when it ends, belongs to the last line: the reading under way
// goes on, and the next line is scored and saved with its own recording.
TEST_F(VoiceTalkSession, AnEarlierLinesUploadLeavesTheReadingUnderWayAlone)
{
    QSignalSpy frames(CSDKManager::GetSDKManagerInst(), &CSDKManager::sigReceiveAudioData);
    const auto recordingOf = [](const QJsonObject &save) {
        return QJsonDocument::fromJson(save.value("answer").toString().toUtf8()).object().value("recordUrl").toString();
    };
    const auto savedLine = [&](const QString &id) {
        QJsonObject found;
        for (const QJsonValue &save : bodies(kSave)) {
            if (save.toObject().value("sentenceId").toString() == id)
                found = save.toObject();
        }
        return found;
    };
    ASSERT_TRUE(startLiveTalk(false));
    ASSERT_TRUE(harness().sim().storage(R"({"expireToken":true})"));
    ASSERT_TRUE(
        harness().sim().addRoute(R"({"path":"/tav/teacher/tool/storage/token","hold":"first line's token","times":1,)"
                                 R"("json":{"success":true,"data":{"token":"stoken-late","businessKey":"bk-test"}}})"));
    int before = frames.count();
    controller->startMark(sentence(0), false);
    ASSERT_TRUE(waitUntil([&] { return frames.count() >= before + 30; }));
    controller->stopMark(false, sentence(0));
    ASSERT_TRUE(waitUntil([&] { return controller->markState() == 3; }, 15000));

    // The next line starts while the first line's upload waits for its token.
    controller->receiveSignalMsg({{"typeCode", 4}, {"sort", 3}});
    before = frames.count();
    controller->startMark(sentence(2), false);
    ASSERT_EQ(controller->markState(), 2);
    ASSERT_TRUE(harness().sim().release("first line's token"));
    ASSERT_TRUE(waitUntil([&] { return savesFor("vt-s1") == 1; }, 30000)) << "the first line was never saved";
    EXPECT_FALSE(recordingOf(savedLine("vt-s1")).isEmpty());
    EXPECT_EQ(controller->markState(), 2) << "the first line's upload ended the reading under way";

    ASSERT_TRUE(waitUntil([&] { return frames.count() >= before + 30; }));
    controller->stopMark(false, sentence(2));
    ASSERT_TRUE(waitUntil([&] { return savesFor("vt-s3") == 1; }, 30000)) << "the next line was never saved";
    EXPECT_FALSE(recordingOf(savedLine("vt-s3")).isEmpty()) << "the next line was saved without its recording";
    EXPECT_NE(recordingOf(savedLine("vt-s3")), recordingOf(savedLine("vt-s1")));
    controller->clearData(false);
}
