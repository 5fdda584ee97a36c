/*
 * Prepares a logged-in bridge session and a school server for each voice talk test, then builds
 * the messages and routes that drive a talk. SetUp has to finish before a start helper is used;
 * that helper asks for the topic, sends the pairing when the talk is live, and waits for the line
 * signal. The same sentence builder feeds topic routes and the tests' own saves, which keeps their
 * ids equal. Results are read back from two records: the requests the server kept, and the
 * captured log for bridge calls.
 */
#include "VoiceTalkSession.h"

#include "PcmSignal.h"
#include "QtTestHelpers.h"

#include "rtcsim/RtcSimControl.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>

using testsupport::waitUntil;

namespace voicetalktest {

namespace {
// Holds each property that SetUp sets and a few that it does not, such as groupId, so that values
// left there during a test are cleared as well. A property added to SetUp belongs here too, or it
// stays on the application object for the next test.
const char *const kProperties[] = {
    "token",           "userId",        "deviceId", "qvzStudentId",  "parentRoomId",   "roomId",  "courseId",
    "studentShowName", "studentAvatar", "ryId",     "lessonGoldNum", "courseTypeFlag", "groupId", "pkGroupCode"};
} // namespace

void VoiceTalkSession::SetUp()
{
    BridgeSession::SetUp();
    // A skip or fatal failure in the base leaves only the base's SetUp, so this one has to stop by
    // itself.
    if (IsSkipped() || HasFatalFailure())
        return;
    const std::string base = harness().sim().baseUrl();
    QFile ini(QCoreApplication::applicationDirPath() + QStringLiteral("/version.ini"));
    // Truncating also drops the [Phonex] section that startReplayTalk may have appended in an
    // earlier test.
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(
        ("[Host]\ncloudHost=" + base + "\nresHost=" + base + "\nstorageHost=" + base
         + "\n\n[Header]\ntokenHeader=token\n\n[Ssound]\nTestMode=1\nTestAppKey=vt-test-app\nTestSecretKey=vt-secret-key-1\n")
            .c_str());
    ini.close();

    qApp->setProperty("token", "tok-1");
    qApp->setProperty("userId", "u-1");
    qApp->setProperty("deviceId", "dev-1");
    qApp->setProperty("qvzStudentId", "1");
    qApp->setProperty("parentRoomId", "880001");
    qApp->setProperty("roomId", "880001");
    qApp->setProperty("courseId", "9001");
    qApp->setProperty("studentShowName", QStringLiteral("小明"));
    qApp->setProperty("ryId", "ry-1");
    // The starting sum for gold checks: a settlement that adds 5 coins must give 15.
    qApp->setProperty("lessonGoldNum", 10);

    ASSERT_TRUE(harness().sim().addRoute(calyxtest::okRoute(
        "/live/getTempResources",
        "{\"live\":{\"appId\":1,\"platform\":\"rtc_tencent\"},\"liveSolution\":{\"resources\":[{\"sdkAppId\":\"1400\","
        "\"userSig\":\"sig-t\",\"userId\":\"tav_s_1\",\"roomId\":990001}]}}")));
    ASSERT_TRUE(login());

    // Capture begins before the controller exists, so lines logged by its constructor are held
    // too.
    log = std::make_unique<testsupport::LogCapture>();
    controller = std::make_unique<AVoiceTalkController>();
    topics = std::make_unique<QSignalSpy>(controller.get(), &AVoiceTalkController::signalRecVoiceTalkTopic);
    items = std::make_unique<QSignalSpy>(controller.get(), &AVoiceTalkController::sigTalkItemChanged);
    scores = std::make_unique<QSignalSpy>(controller.get(), &AVoiceTalkController::signalRecSource);
    toasts = std::make_unique<QSignalSpy>(controller.get(), &AVoiceTalkController::sigErrorMsg);
}

void VoiceTalkSession::TearDown()
{
    topics.reset();
    items.reset();
    scores.reset();
    toasts.reset();
    // The controller is null when SetUp stopped early, because gtest runs TearDown even then.
    if (controller)
        controller->clearData(false);
    controller.reset();
    log.reset();
    // An invalid QVariant removes a dynamic property altogether instead of leaving an empty value.
    for (const char *name : kProperties)
        qApp->setProperty(name, QVariant());
    BridgeSession::TearDown();
}

QJsonObject VoiceTalkSession::exercise(const QString &topicId)
{
    return {{"exciseId", topicId}, {"source", 3}, {"exciseLogId", "log-77"}, {"topicType", 10}};
}

QJsonObject VoiceTalkSession::pairing(bool single)
{
    const QJsonObject me{
        {"playerId", "1"}, {"playerRole", 1}, {"playerName", QStringLiteral("小明")}, {"playerAvatarUrl", ""}};
    const QJsonObject partner{
        {"playerId", "2"}, {"playerRole", 2}, {"playerName", QStringLiteral("小舟")}, {"playerAvatarUrl", ""}};
    QJsonObject data{{"typeCode", 1}, {"single", single}, {"liveId", "temp-1"}, {"players", QJsonArray{me}}};
    // A single pairing carries no opponentPlayers key at all, not an empty list.
    if (!single)
        data.insert("opponentPlayers", QJsonArray{partner});
    return data;
}

// The index is not checked and must be 0 to 3. Roles alternate from it: index 2 gives 2 % 2 + 1 =
// 1, the student's role in pairing(). The "sort" of a turn message counts from 1, so sort 3 means
// sentence(2).
QJsonObject VoiceTalkSession::sentence(int index)
{
    static const char *const ids[] = {"vt-s1", "vt-s2", "vt-s3", "vt-s4"};
    static const char *const texts[] = {"Hello, how are you today?", "I am fine, thank you. And you?",
                                        "I am very well. Shall we read together?", "Yes, let us start."};
    return {{"id", ids[index]}, {"roleCode", index % 2 + 1}, {"textContent", texts[index]}, {"followTime", 8}};
}

bool VoiceTalkSession::startLiveTalk(bool pairingFirst)
{
    // Clearing a talk does not empty the spy, so a second talk within one test must wait for a
    // signal beyond those already counted.
    const int before = items->count();
    controller->getVoiceTalkTopic(exercise());
    if (pairingFirst) {
        controller->receiveSignalMsg(pairing());
    } else {
        // Waits for the topic list itself, so that the pairing surely comes second; a topic that
        // never arrives makes the helper return false.
        if (!waitUntil([&] { return controller->topicData().contains("topicList"); }))
            return false;
        controller->receiveSignalMsg(pairing());
    }
    return waitUntil([&] { return items->count() > before; }, 15000);
}

bool VoiceTalkSession::startReplayTalk(const testsupport::TempDir &tmp)
{
    const std::string wav = tmp.write("reading.wav", testsupport::PcmSignal(16000).silence(200).tone(900, 9000).wav());
    QFile ini(QCoreApplication::applicationDirPath() + "/version.ini");
    if (!ini.open(QIODevice::Append))
        return false;
    ini.write(("\n[Phonex]\nInputWavFile=" + wav + "\n").c_str());
    ini.close();
    // The spies still watch the old controller, so each is made anew. Their counts restart at
    // zero, which is why the wait below can ask for exactly one line signal.
    controller.reset(new AVoiceTalkController);
    items = std::make_unique<QSignalSpy>(controller.get(), &AVoiceTalkController::sigTalkItemChanged);
    topics = std::make_unique<QSignalSpy>(controller.get(), &AVoiceTalkController::signalRecVoiceTalkTopic);
    scores = std::make_unique<QSignalSpy>(controller.get(), &AVoiceTalkController::signalRecSource);
    toasts = std::make_unique<QSignalSpy>(controller.get(), &AVoiceTalkController::sigErrorMsg);
    // Set before the topic is asked for. No pairing message follows on this path, unlike in a live
    // talk.
    controller->setLocalRecordMode(true);
    controller->getVoiceTalkTopic(exercise());
    return waitUntil([&] { return items->count() == 1; });
}

// The bodyHas part ties the route to one topicId, so requests for other topics are not answered by
// it. An empty array stands for the default four lines, so this helper cannot build a topic
// without lines.
QJsonObject VoiceTalkSession::topicRoute(const QString &topicId, int topicSubType, QJsonArray lines)
{
    if (lines.isEmpty()) {
        for (int i = 0; i < 4; ++i)
            lines.append(sentence(i));
    }
    return {{"method", "POST"},
            {"path", "/tav/learning/studentWin/user/live/interact/topic/detail"},
            {"bodyHas", QJsonObject{{"topicId", topicId}}},
            {"json", QJsonObject{{"success", true},
                                 {"code", 0},
                                 {"data", QJsonObject{{"topicSubType", topicSubType},
                                                      {"roleCode", 1},
                                                      {"voiceTopicOptions", lines}}}}}};
}

bool VoiceTalkSession::addUnknownReadingKindTopic()
{
    // Without a "times" entry the route goes on answering, so a repeated request gets kind 7
    // again.
    const QJsonObject route = topicRoute(QStringLiteral("vt-topic-1"), 7);
    return harness().sim().addRoute(QJsonDocument(route).toJson(QJsonDocument::Compact).toStdString());
}

bool VoiceTalkSession::addLateTopic(const QString &topicId, int delayMs, const QJsonArray &lines)
{
    QJsonObject route = topicRoute(topicId, 2, lines);
    route.insert("delayMs", delayMs);
    // Used up after one answer, so a later request for the same topic gets the server's usual one.
    route.insert("times", 1);
    return harness().sim().addRoute(QJsonDocument(route).toJson(QJsonDocument::Compact).toStdString());
}

int VoiceTalkSession::savesFor(const QString &sentenceId) const
{
    // A missing sentenceId reads as an empty string. That is how savesFor("") counts settlements,
    // whose bodies name no line.
    int count = 0;
    for (const QJsonValue &body : bodies(kSave))
        count += body.toObject().value("sentenceId").toString() == sentenceId ? 1 : 0;
    return count;
}

QJsonArray VoiceTalkSession::bodies(const char *path) const
{
    QJsonArray out;
    const QJsonArray requests = testsupport::jsonArray(
        harness().sim().requests(std::string("/tav/learning/studentWin/") + path));
    // A body that does not parse as a JSON object is kept as an empty object, so the array's size
    // still equals the number of requests.
    for (const QJsonValue &request : requests)
        out.append(QJsonDocument::fromJson(request.toObject().value("body").toString().toUtf8()).object());
    return out;
}

QJsonObject VoiceTalkSession::lastOf(const QJsonArray &array)
{
    return array.isEmpty() ? QJsonObject() : array.last().toObject();
}

QStringList VoiceTalkSession::groupCalls() const
{
    static const QStringList names{"initTempLiveEngine",       "JoinTempGroup",
                                   "StartTempGroupPreview",    "StartPushInTempGroup",
                                   "EnableLocalAudio",         "MuteTempLocalVideoStream",
                                   "MuteTempLocalAudioStream", "StopTempGroupPreview",
                                   "StopPushInTempGroup",      "LeaveTempGroup"};
    QStringList calls;
    for (const QString &line : log->lines()) {
        const int at = line.indexOf("CSDKManager::");
        if (at < 0)
            continue;
        // Keeps everything after the class prefix, arguments included, while only the first word
        // is compared with the names. Tests therefore search the result by substring, and clear
        // the log first to see only the calls that follow.
        const QString call = line.mid(at + int(qstrlen("CSDKManager::"))).trimmed();
        if (names.contains(call.section(' ', 0, 0)))
            calls << call;
    }
    return calls;
}

} // namespace voicetalktest
