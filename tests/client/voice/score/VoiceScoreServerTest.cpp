// The voice score against the local school server, from a program folder of
// its own whose version.ini points at the server and makes the microphone
// read a WAV file: the topic request and its replies, the recording's
// parameters, and one whole exercise (topic, recording, upload, answer with
// the record URL and the score, the WAV file gone, the popup's score and
// gold), a foreign answer reply, and the popup deleted while it records.
#include "voice/score/AVoiceScoreDataController.h"
#include "voice/score/AVoiceScoreWidget.h"
#include "recording/VoiceRecorderSettings.h"

#include "OwnProgramFolder.h"
#include "PcmSignal.h"
#include "QtTestHelpers.h"
#include "SchoolSim.h"
#include "TempDir.h"
#include "rtcsim/RtcSimControl.h"

#include "services/KWOSchoolApiHeader.h"
#include <kwonetwork/IKWOHttpOperator.h>
#include <kwonetwork/KWONetworkCenter.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>

using testsupport::jsonArray;
using testsupport::jsonObject;
using testsupport::qstr;
using testsupport::waitUntil;

namespace {

// Both paths begin with a slash, as the server's routes need it. Calls to post() cut it off with
// mid(1).
const char *const kTopicPath = "/tav/learning/studentWin/user/live/interact/topic/detail";
const char *const kAnswerPath = "/tav/learning/studentWin/user/live/interact/answer/save";
const QString kNoMicrophone = QStringLiteral("没有麦克风，录音失败！");

// Shared by all tests of the suite: created in SetUpTestSuite() and released in
// TearDownTestSuite(). Helpers below use them without a check, so they must not be called outside
// that span.
std::unique_ptr<testsupport::SchoolSim> g_sim;
std::unique_ptr<testsupport::TempDir> g_files;

std::string programFolder()
{
    return calyxtest::programFolder();
}

// Replaces the whole file, so each call also drops the sections an earlier call added. The host
// and token lines are written every time; extra follows them and has to begin with a section
// header of its own. The stream is a temporary, closed at the end of the statement, so the file is
// complete on return.
void writeIni(const std::string &extra)
{
    const std::string base = g_sim->baseUrl();
    std::ofstream(programFolder() + "/version.ini")
        << "[Host]\ncloudHost=" << base << "\nresHost=" << base << "\n[Header]\ntokenHeader=token\n"
        << extra;
}

// Puts the reply into the route as raw JSON, without quoting or checks, so it has to be a valid
// value by itself. The status is the HTTP status and independent of the reply's own success flag.
std::string topicRoute(const std::string &reply, int status = 200)
{
    return R"({"method": "POST", "path": ")" + std::string(kTopicPath) + R"(", "status": )" + std::to_string(status)
           + R"(, "json": )" + reply + "}";
}

// The option lands between the brackets of the array: an empty string gives a topic without
// options, an object gives one option.
std::string topicWith(const std::string &option, int subType = 2)
{
    return topicRoute(R"({"success": true, "code": 0, "data": {"topicSubType": )" + std::to_string(subType)
                      + R"(, "voiceTopicOptions": [)" + option + "]}}");
}

// Names differ on the way out: exciseId is sent as topicId and, in the answer, as questionId, and
// exciseLogId as logId. playType is left out of the topic request and appears in the answer.
const QVariantMap kExercise{{"exciseId", "topic-7"}, {"exciseLogId", "log-7"}, {"source", 1}, {"playType", 1}};

// Runs the real controller and popup against one server for the whole suite. Routes, recorded
// requests, devices and session values are renewed before each test, while stored uploads remain,
// so tests count those from a starting value.
class VoiceScoreServer : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The server comes first because writeIni() asks it for its address.
        g_sim = std::make_unique<testsupport::SchoolSim>();
        ASSERT_TRUE(g_sim->ok());
        // With an empty folder name the settings file would be written to the root of the file
        // system.
        ASSERT_FALSE(programFolder().empty()) << "the test runs from a program folder of its own";
        g_files = std::make_unique<testsupport::TempDir>();
        writeIni("");
        QCoreApplication::addLibraryPath(KWO_PROGRAM_DIR); // the animated-picture plug-in
        // Recordings are written to the temporary folder: this test's own.
        qputenv("TMPDIR", QByteArray::fromStdString(g_files->path()));
    }
    static void TearDownTestSuite()
    {
        g_sim.reset();
        g_files.reset();
    }
    void SetUp() override
    {
        // A route left by an earlier test could answer this one's request, and old records would
        // spoil the counts.
        ASSERT_TRUE(g_sim->resetRoutes());
        ASSERT_TRUE(g_sim->clearRequests());
        rtcsim::control::reset();
        // The session values the requests are filled from. The tests below find pkGroupCode as
        // groupCode, ryId as studentId, teacherRoomId as roomId and studentShowName as
        // studentName.
        const std::pair<const char *, const char *> session[] = {
            {"token", "tok-voice"}, {"userId", "u-1"},           {"deviceId", "dev-1"},      {"qvzStudentId", "s-1"},
            {"ryId", "ry-1"},       {"courseId", "c-1"},         {"diyLessonId", "d-1"},     {"classId", "k-1"},
            {"pkGroupCode", "g-1"}, {"studentShowName", "小明"}, {"teacherRoomId", "room-1"}};
        // The application object outlives the single test, so the values are set anew each time.
        for (const auto &value : session)
            qApp->setProperty(value.first, QString::fromUtf8(value.second));
    }
    void TearDown() override { rtcsim::control::reset(); }

    static void unplugMicrophones()
    {
        for (const rtcsim::Device &mic : rtcsim::control::devices(0))
            rtcsim::control::unplugDevice(0, mic.id);
    }
    static QJsonArray requests(const char *path) { return jsonArray(g_sim->requests(path)); }
    // The server's record keeps the body as text inside its own JSON, so it has to be parsed a
    // second time.
    static QJsonObject body(const QJsonValue &request)
    {
        return QJsonDocument::fromJson(request.toObject().value("body").toString().toUtf8()).object();
    }
};

QStringList texts(const QSignalSpy &spy)
{
    QStringList out;
    for (const QList<QVariant> &call : spy)
        out << call.at(0).toString();
    return out;
}

} // namespace

TEST_F(VoiceScoreServer, TopicRepliesStartARecordingOrSayWhy)
{
    // Without a microphone a usable topic ends in a known error. That error therefore shows that
    // the reply was accepted and a recording was tried.
    unplugMicrophones();
    struct Case
    {
        const char *name;
        std::string route;
        QString error; // empty: nothing reported
    };
    // A refusal passes on the server's failMsg, and a reply without topic data gives the
    // controller's own text. An empty option list is passed over in silence, and an HTTP error
    // reports the status, here 500, whatever the body says.
    const Case cases[] = {
        {"refused", topicRoute(R"({"success": false, "failMsg": "题目不存在"})"), QStringLiteral("题目不存在")},
        {"no data", topicRoute(R"({"success": true, "data": {}})"), QStringLiteral("评测失败")},
        {"no options", topicWith(""), QString()},
        {"one option", topicWith(R"({"followTime": 8, "textContent": "Hi", "evaluateType": 1})"), kNoMicrophone},
        {"server error", topicRoute(R"({"success": false})", 500), QStringLiteral("errCode = 500")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Routes pile up over the loop, and the newest one answers first, so each row gets its own
        // reply.
        ASSERT_TRUE(g_sim->addRoute(c.route));
        AVoiceScoreDataController controller;
        QSignalSpy errors(&controller, &AVoiceScoreDataController::sigErrorMsg);
        // Watched from before the request: on a busy machine the reply can
        // come back while the server's record of the request is read.
        QSignalSpy replies(KWONetworkCenter::getInstance()->getIKWOHttpOperator()->getObject(),
                           SIGNAL(sglHttpRequestFinish(QString, QJsonObject, QString)));
        // The server keeps the requests of the earlier rows, so the new one is recognised by the
        // count going up by one.
        const int before = requests(kTopicPath).size();
        controller.requestInteractDetail(kExercise);
        ASSERT_TRUE(waitUntil([&] { return requests(kTopicPath).size() == before + 1; }));
        if (c.error.isEmpty()) {
            // The reply comes back and changes nothing.
            EXPECT_TRUE(waitUntil([&] { return !replies.isEmpty(); }) || !errors.isEmpty());
            // Checked after the reply has arrived; before that an empty list would prove nothing.
            EXPECT_TRUE(errors.isEmpty());
        } else {
            // Waiting on the error itself is enough here, because each of these rows has to report
            // one.
            ASSERT_TRUE(waitUntil([&] { return !errors.isEmpty(); }));
            EXPECT_EQ(texts(errors), QStringList({c.error}));
        }
    }
    const QJsonObject sent = body(requests(kTopicPath).last());
    // The whole object is compared, so an additional key would fail the test as well as a missing
    // one.
    EXPECT_EQ(sent, (QJsonObject{{"qvzStudentId", "s-1"},
                                 {"diyLessonId", "d-1"},
                                 {"classId", "k-1"},
                                 {"groupCode", "g-1"},
                                 {"topicId", "topic-7"},
                                 {"source", 1},
                                 {"courseId", "c-1"},
                                 {"logId", "log-7"}}));
}

TEST_F(VoiceScoreServer, AnotherCallersTopicReplyAndErrorAreNotThisExercisesOnes)
{
    unplugMicrophones();
    // The newest route answers once (the other caller's request); this
    // exercise's request gets the older one, a little later.
    ASSERT_TRUE(g_sim->addRoute(R"({"method": "POST", "path": ")" + std::string(kTopicPath)
                                + R"(", "delayMs": 300, "json": {"success": true, "data": {"topicSubType": 1,)"
                                + R"( "voiceTopicOptions": [{"followTime": 5, "textContent": "cat"}]}}})"));
    // Added second, so it is the newest and takes the first request; with "times" at 1 it is then
    // used up.
    ASSERT_TRUE(g_sim->addRoute(R"({"method": "POST", "path": ")" + std::string(kTopicPath)
                                + R"(", "times": 1, "status": 503, "json": {"success": false, "failMsg": "other"}})"));
    AVoiceScoreDataController controller;
    // Already watching while the other caller's request fails, so an error wrongly taken over from
    // it would be recorded here.
    QSignalSpy errors(&controller, &AVoiceScoreDataController::sigErrorMsg);
    IKWOHttpOperator *http = KWONetworkCenter::getInstance()->getIKWOHttpOperator();
    // The operator is reached through an interface, so its signals are connected by name on the
    // object it hands out.
    QSignalSpy failures(http->getObject(), SIGNAL(sglHttpRequestError(QString, int, QString)));
    http->post(KWOSchoolApiHeader::make(), QJsonObject{{"topicId", "other"}}, QString::fromLatin1(kTopicPath).mid(1),
               QString());
    // The single 503 has to be used up before the exercise asks, or the exercise would get it
    // instead of the delayed topic.
    ASSERT_TRUE(waitUntil([&] { return !failures.isEmpty(); }));
    controller.requestInteractDetail(kExercise);
    ASSERT_TRUE(waitUntil([&] { return !errors.isEmpty(); }));
    // One entry only: the other caller's 503 was not reported, and the exercise's own topic got as
    // far as the missing microphone.
    EXPECT_EQ(texts(errors), QStringList({kNoMicrophone}));
    EXPECT_EQ(controller.topicOption().value("textContent").toString(), QStringLiteral("cat"));

    // An answer reply that is not this controller's changes nothing.
    QSignalSpy results(&controller, &AVoiceScoreDataController::sigVoiceResult);
    // The path and the content look like a real answer reply, but this controller has sent no
    // answer, so the id 4242 cannot belong to it.
    const QJsonObject foreign{{"replayId", 4242}, {"success", true}, {"data", QJsonObject{{"interactionType", 2}}}};
    QMetaObject::invokeMethod(http->getObject(), "sglHttpRequestFinish",
                              Q_ARG(QString, QString::fromLatin1(kAnswerPath)), Q_ARG(QJsonObject, foreign),
                              Q_ARG(QString, QString()));
    // The two timeouts are told apart by what they carry: the first has the path alone, the second
    // an id as well. Neither may be taken as this exercise's failure.
    QMetaObject::invokeMethod(http->getObject(), "sglhttptimeout", Q_ARG(QString, QString::fromLatin1(kAnswerPath)));
    QMetaObject::invokeMethod(http->getObject(), "sglHttpRequestTimedOut", Q_ARG(int, 4242),
                              Q_ARG(QString, QString::fromLatin1(kAnswerPath)));
    EXPECT_TRUE(results.isEmpty());
    // Still the one error about the microphone from before.
    EXPECT_EQ(errors.size(), 1);
}

TEST_F(VoiceScoreServer, RecordingParametersFollowTheTopic)
{
    unplugMicrophones();
    struct Case
    {
        const char *option;
        int subType;
        int coreType;
        quint32 duration;
        bool compare;
    };
    // followTime is in seconds and the duration in milliseconds: 8 gives 8000, and a missing value
    // gives 0. 100000000 seconds would be 100000000000 ms, more than the 4294967295 a quint32 can
    // hold, and has to come out as the limit of 600000 instead of a wrapped number. Comparison
    // with the standard audio is expected in the first row alone, although all three name a
    // recordUrl.
    const Case cases[] = {
        {R"({"followTime": 8, "textContent": "Say \"hi\"\nnow", "evaluateType": 2, "recordUrl": "http://std/a.mp3"})",
         2, Phonex::Sent, 8000, true},
        {R"({"textContent": "Say \"hi\"\nnow", "evaluateType": 1, "recordUrl": "http://std/a.mp3"})", 1, Phonex::Word,
         0, false},
        {R"({"followTime": 100000000, "textContent": "Say \"hi\"\nnow", "recordUrl": "http://std/a.mp3"})", 1,
         Phonex::Word, 600000, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.option);
        ASSERT_TRUE(g_sim->addRoute(topicWith(c.option, c.subType)));
        AVoiceScoreDataController controller;
        QSignalSpy errors(&controller, &AVoiceScoreDataController::sigErrorMsg);
        controller.requestInteractDetail(kExercise);
        // The microphone error comes after the topic was taken in, so the parameters are filled by
        // then.
        ASSERT_TRUE(waitUntil([&] { return !errors.isEmpty(); }));
        const Phonex::Params params = controller.recordParams();
        EXPECT_EQ(params.coreType, c.coreType);
        EXPECT_EQ(params.duration, c.duration);
        // Plain text: the recorder writes it into the engine's request.
        EXPECT_EQ(params.refText, QStringLiteral("Say \"hi\"\nnow"));
        EXPECT_EQ(params.enableCompareAudio, c.compare);
        EXPECT_EQ(params.stdAudioUrl, QStringLiteral("http://std/a.mp3"));
        EXPECT_TRUE(params.vadEnable);
    }
}

TEST_F(VoiceScoreServer, SettingsKeepTheirKeysInVersionIni)
{
    writeIni("[Ssound]\nAppKey=na\nSecretKey=ns\nTestAppKey=ta\nTestSecretKey=ts\nServer=wss://eval.example/\n");
    // Reading the mode also has an effect: the missing key is written to the file with its
    // default.
    EXPECT_FALSE(VoiceRecorderSettings::testMode());
    {
        // A missing TestMode is written as 0.
        QSettings ini(VoiceRecorderSettings::iniPath(), QSettings::IniFormat);
        EXPECT_EQ(ini.value("Ssound/TestMode").toString(), QStringLiteral("0"));
    }
    // The flag picks the key pair, and the two numbers are passed through as maxBeginSil and
    // rightMargin.
    const Phonex::Config normal = VoiceRecorderSettings::config(false, 5000, 3000);
    EXPECT_EQ(normal.appKey, QStringLiteral("na"));
    EXPECT_EQ(normal.secretKey, QStringLiteral("ns"));
    EXPECT_EQ(normal.server, QStringLiteral("wss://eval.example/"));
    // No [Log] section exists yet, so no log path is set.
    EXPECT_TRUE(normal.logPath.isEmpty());
    EXPECT_EQ(normal.maxBeginSil, 5000u);
    EXPECT_EQ(normal.rightMargin, 3000u);
    const Phonex::Config test = VoiceRecorderSettings::config(true, 3000, 3000);
    EXPECT_EQ(test.appKey, QStringLiteral("ta"));
    EXPECT_EQ(test.secretKey, QStringLiteral("ts"));
    EXPECT_TRUE(test.testMode);

    // This replaces the file, so the keys checked above are gone and the mode now comes from the
    // value written here.
    writeIni("[Ssound]\nTestMode=1\n[Log]\nNeedLog=1\n");
    EXPECT_TRUE(VoiceRecorderSettings::testMode());
    const QString log = VoiceRecorderSettings::engineLogPath();
    EXPECT_TRUE(log.startsWith(QCoreApplication::applicationDirPath() + "/log/appLog/")) << log.toStdString();
    EXPECT_TRUE(log.endsWith("_ssound.log")) << log.toStdString();
    // Puts the plain settings back for the tests that follow.
    writeIni("");
}

namespace {

// A reading for the WAV microphone: a short pause, speech (a tone), then
// the silence after which the engine reports the end of speech.
std::string readingWav(int speechMs, int silenceAfterMs)
{
    // Written to the input subfolder, which keeps it out of the list recordingsLeft() makes.
    const std::string path = g_files->write(
        "input/reading.wav",
        testsupport::PcmSignal(16000, 1).silence(300).tone(speechMs, 9000).silence(silenceAfterMs).wav());
    // The microphone reads this file from now on, until writeIni() is called again without the
    // entry.
    writeIni("[Ssound]\nTestMode=1\n[Phonex]\nInputWavFile=" + path + "\n");
    return path;
}

// Looks at the top level of the temporary folder, where the recordings go. Subfolders are not
// searched, so the reading used as input is not counted.
QStringList recordingsLeft()
{
    return QDir(qstr(g_files->path())).entryList({"*.wav"}, QDir::Files);
}

} // namespace

TEST_F(VoiceScoreServer, WholeExerciseThroughTheWavMicrophone)
{
    // 300 ms of pause, 1200 ms of speech and 3400 ms of silence make 4.9 seconds, far less than
    // the 20 allowed by followTime. The recording therefore has to end because of the silence and
    // not because its time is up.
    readingWav(1200, 3400);
    ASSERT_TRUE(g_sim->addRoute(topicWith(R"({"followTime": 20, "textContent": "I like cats.", "evaluateType": 1})")));
    // bodyHas limits the route to requests whose interactType is 2, so an answer sent with another
    // type would not get this reply.
    ASSERT_TRUE(g_sim->addRoute(R"({"method": "POST", "path": ")" + std::string(kAnswerPath)
                                + R"(", "bodyHas": {"interactType": 2}, "json": {"success": true, "data": )"
                                + R"({"interactionType": 2, "voiceScores": {"overall": 72}, "comment": "Good",)"
                                + R"( "rewardedFlag": false, "coinsCount": 4}}})"));
    AVoiceScoreWidget popup;
    popup.setAttribute(Qt::WA_DeleteOnClose, false);
    popup.setTimeScale(0.05);
    popup.setFixedSize(900, 260);
    AVoiceScoreDataController *controller = popup.controller();
    QSignalSpy started(controller, &AVoiceScoreDataController::sigStartRecord);
    QSignalSpy activity(controller, &AVoiceScoreDataController::sgnlVADResult);
    QSignalSpy results(controller, &AVoiceScoreDataController::sigVoiceResult);
    QSignalSpy toasts(&popup, &AVoiceScoreWidget::sigToastTip);
    QSignalSpy gold(&popup, &AVoiceScoreWidget::sigGoldPosAnimationFinihsed);
    QSignalSpy completes(&popup, &AVoiceScoreWidget::signalCompleteAnswer);
    popup.show();
    // The popup hides itself after its first layout; waiting for that makes the visibility check
    // after the start meaningful.
    ASSERT_TRUE(waitUntil([&] { return !popup.isVisible(); }));
    // The server is the suite's: what earlier cases stored stays there.
    const int uploadsBefore = jsonArray(g_sim->uploads()).size();
    popup.requestInteractDetail(kExercise);

    // If the start never comes, the toasts say why, so they are printed with the failure.
    ASSERT_TRUE(waitUntil([&] { return !started.isEmpty(); })) << texts(toasts).join(' ').toStdString();
    EXPECT_TRUE(popup.isVisible());
    // This wait covers the reading, the upload and the answer in turn, so it gets 20 seconds
    // instead of the default.
    ASSERT_TRUE(waitUntil([&] { return !results.isEmpty(); }, 20000)) << texts(toasts).join(' ').toStdString();
    EXPECT_FALSE(activity.isEmpty());

    const QJsonArray uploads = jsonArray(g_sim->uploads());
    ASSERT_EQ(uploads.size(), uploadsBefore + 1);
    // Uploads are listed in the order they came, so the index of the new one equals the count
    // taken before.
    const QJsonObject upload = uploads.at(uploadsBefore).toObject();
    const QString url = upload.value("url").toString();
    EXPECT_TRUE(upload.value("filename").toString().endsWith(".wav"));
    const QJsonArray answers = requests(kAnswerPath);
    ASSERT_EQ(answers.size(), 1);
    const QJsonObject sent = body(answers.at(0));
    // The answer is sent as a string holding JSON, so it needs a parse of its own after that of
    // the body.
    const QJsonObject answer = QJsonDocument::fromJson(sent.value("answer").toString().toUtf8()).object();
    // keys() returns sorted names, so the order in which the controller adds them does not matter.
    EXPECT_EQ(answer.keys(), QStringList({"recordUrl", "voiceData"}));
    EXPECT_EQ(answer.value("recordUrl").toString(), url);
    EXPECT_TRUE(answer.value("voiceData").toObject().contains("result"));
    EXPECT_EQ(sent.value("interactType").toInt(), 2);
    EXPECT_EQ(sent.value("playType").toInt(), 1);
    EXPECT_EQ(sent.value("questionId").toString(), QStringLiteral("topic-7"));
    // The student is named by ryId here, not by the userId of the session.
    EXPECT_EQ(sent.value("studentId").toString(), QStringLiteral("ry-1"));
    EXPECT_EQ(sent.value("roomId").toString(), QStringLiteral("room-1"));
    EXPECT_EQ(sent.value("studentName").toString(), QStringLiteral("小明"));
    // The recording went with its upload.
    EXPECT_TRUE(recordingsLeft().isEmpty()) << recordingsLeft().join(' ').toStdString();
    EXPECT_EQ(controller->recordUrl(), url);

    ASSERT_TRUE(waitUntil([&] { return !completes.isEmpty(); }));
    EXPECT_TRUE(completes.at(0).at(0).toBool());
    // No wait is needed: the completion comes after the gold animation, so its signal has to be
    // there already.
    ASSERT_EQ(gold.size(), 1);
    EXPECT_EQ(gold.at(0).at(1).toInt(), 4);
    EXPECT_TRUE(toasts.isEmpty()) << texts(toasts).join(' ').toStdString();

    // Another window's voice answer, answered on the same path, is not this one's.
    IKWOHttpOperator *http = KWONetworkCenter::getInstance()->getIKWOHttpOperator();
    // Created just before the foreign request, so the first reply it records belongs to that
    // request.
    QSignalSpy replies(http->getObject(), SIGNAL(sglHttpRequestFinish(QString, QJsonObject, QString)));
    // Same path and same interactType, so the route above answers with a full and successful
    // result. The controller can't tell it apart by its content.
    http->post(KWOSchoolApiHeader::make(), QJsonObject{{"interactType", 2}}, QString::fromLatin1(kAnswerPath).mid(1),
               QString());
    ASSERT_TRUE(waitUntil([&] { return !replies.isEmpty(); }));
    // Lets a delivery still waiting in the event queue reach the controller before the results are
    // counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(results.size(), 1);
}

TEST_F(VoiceScoreServer, PopupDeletedWhileRecordingCancelsTheRecording)
{
    // Six seconds of speech with no silence after them: the recording is still going on when the
    // popup is deleted.
    readingWav(6000, 0);
    ASSERT_TRUE(g_sim->addRoute(topicWith(R"({"followTime": 20, "textContent": "I like cats."})")));
    // The server is the suite's: what earlier cases stored stays there.
    const int uploadsBefore = jsonArray(g_sim->uploads()).size();
    // A plain pointer, because deleting the popup in the middle of the recording is the step under
    // test.
    auto *popup = new AVoiceScoreWidget;
    // A QPointer becomes null when its object is destroyed, so it can be asked about the
    // controller after the popup is gone.
    QPointer<AVoiceScoreDataController> controller = popup->controller();
    QSignalSpy started(controller.data(), &AVoiceScoreDataController::sigStartRecord);
    QSignalSpy activity(controller.data(), &AVoiceScoreDataController::sgnlVADResult);
    popup->requestInteractDetail(kExercise);
    ASSERT_TRUE(waitUntil([&] { return !started.isEmpty(); }));
    // Voice activity shows that sound is being processed, so the deletion hits a working recording
    // and not one about to start.
    ASSERT_TRUE(waitUntil([&] { return !activity.isEmpty(); }));
    EXPECT_EQ(controller->recordState(), AVoiceScoreDataController::Recording);
    delete popup;
    // The controller has to go together with the popup, not at some later turn of the event loop.
    EXPECT_TRUE(controller.isNull());
    // Nothing of the abandoned reading reaches the server.
    EXPECT_FALSE(waitUntil([&] { return jsonArray(g_sim->uploads()).size() > uploadsBefore; }, 800));
    // Read after the 800 ms wait above, so a late answer would have had time to arrive. SetUp()
    // cleared the request records, so the list can be expected to be empty.
    EXPECT_TRUE(requests(kAnswerPath).isEmpty());
    // With no upload to remove it, the unfinished WAV file has to be deleted by the cancelling
    // itself.
    EXPECT_TRUE(recordingsLeft().isEmpty());
}
