// The pushed-question window over a real browser view and our own exercise
// page (tests/client/interactions/pages), served by the local school server
// under "/files/" and from the program's "web" folder: the page gets the
// exercise and its parameters, answers, reports its errors, and learns the
// outcome of a recording request. The process runs from a program folder of
// its own, whose version.ini points the recorder at the server and feeds it
// a WAV file as the microphone.
#include "BrowserEnvironment.h"
#include "kwocef/IKWOCef.h"
#include "interactions/InteractQuestionWidget.h"
#include "kwocef/KWOCef.h"
#include "LogCapture.h"
#include "OwnProgramFolder.h"
#include "PcmSignal.h"
#include "QtTestHelpers.h"
#include "SchoolSim.h"
#include "TempDir.h"
#include "ViewProbe.h"

#include "rtcsim/RtcSimControl.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QVariant>
#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>

namespace {

const char *const kPages = KWO_INTERACTION_TEST_PAGES;

// What the page sends to start a recording of a word, and to stop one.
const char *const kStartReading = R"({"recordStatus":1,"topicSubType":1,"recordUrl":"","textContent":"cat"})";
const char *const kStopRecording = R"({"recordStatus":0})";

// version.ini beside the program: the server for the recorder's warrant and
// the uploads, and the WAV file the microphone reads.
void writeVersionIni(const testsupport::SchoolSim &sim, const std::string &wavFile)
{
    const std::string folder = calyxtest::programFolder();
    ASSERT_FALSE(folder.empty()) << "the test runs from a program folder of its own";
    std::ofstream(folder + "/version.ini")
        << "[Host]\ncloudHost=" << sim.baseUrl() << "\nresHost=" << sim.baseUrl()
        << "\n[Header]\ntokenHeader=token\n[Phonex]\nInputWavFile=" << wavFile << "\n";
}

// The recordings left below the folder (the microphone's own input aside).
QStringList recordingsBelow(const testsupport::TempDir &tmp)
{
    QStringList left;
    QDirIterator it(QString::fromStdString(tmp.path()), {"*.wav"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.endsWith("/input/reading.wav"))
            left << path;
    }
    return left;
}

class InteractQuestionWidgetBrowserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rtcsim::control::reset();
        const QVariantMap properties{{"token", "tk-question-5"}, {"userId", "uid-55"},    {"courseId", "c-100"},
                                     {"diyLessonId", "d-200"},   {"institutionId", "24"}, {"lessonGoldNum", 10}};
        for (auto it = properties.cbegin(); it != properties.cend(); ++it)
            qApp->setProperty(it.key().toUtf8().constData(), it.value());
    }
    void TearDown() override
    {
        probe.reset();
        window.reset();
        rtcsim::control::reset();
        if (tmpChanged && hadTmp)
            qputenv("TMPDIR", savedTmp);
        else if (tmpChanged)
            qunsetenv("TMPDIR");
        for (const char *name :
             {"exerciseHost", "token", "userId", "courseId", "diyLessonId", "institutionId", "lessonGoldNum"})
            qApp->setProperty(name, QVariant());
    }

    // The exercise page of a live lesson in a shown window; the microphone
    // reads a short reading from a file below tmp, and recordings are
    // written below tmp too (TMPDIR, restored at the end of the test).
    void openRecordingPage(const testsupport::SchoolSim &sim, const testsupport::TempDir &tmp)
    {
        const std::string wav = tmp.write(
            "input/reading.wav", testsupport::PcmSignal(16000, 1).silence(200).tone(1500, 9000).silence(300).wav());
        writeVersionIni(sim, wav);
        hadTmp = qEnvironmentVariableIsSet("TMPDIR");
        savedTmp = qgetenv("TMPDIR");
        tmpChanged = true;
        qputenv("TMPDIR", QByteArray::fromStdString(tmp.path()));
        qApp->setProperty("exerciseHost", QString::fromStdString(sim.url("/files")));
        qApp->setProperty("qvzStudentId", "s-55");
        open();
        window->setLive(true);
        window->loadExercise(6, "c", "d", "q", "log-1", 0, 1);
    }

    // The recording page, whose first upload's signature comes after
    // delayMs and is refused then.
    void openWithSlowUpload(testsupport::SchoolSim &sim, const testsupport::TempDir &tmp, int delayMs)
    {
        openRecordingPage(sim, tmp);
        ASSERT_TRUE(waitForReceived("getExercise"));
        const QJsonObject route{{"method", "POST"},
                                {"path", "/api/upload/post/signature"},
                                {"delayMs", delayMs},
                                {"times", 1},
                                {"json", QJsonObject{{"errorCode", 500}, {"message", "slow"}}}};
        ASSERT_TRUE(sim.addRoute(QJsonDocument(route).toJson(QJsonDocument::Compact).toStdString()));
    }

    // The recording page, whose first recording has been made and stopped
    // and is uploading: its signature comes after delayMs, refused then.
    void openWhileUploading(testsupport::SchoolSim &sim, const testsupport::TempDir &tmp,
                            const testsupport::LogCapture &log, int delayMs)
    {
        ASSERT_NO_FATAL_FAILURE(openWithSlowUpload(sim, tmp, delayMs));
        ASSERT_NO_FATAL_FAILURE(recordReading(log, 1));
        ASSERT_TRUE(testsupport::waitUntil([&] { return window->recordState() == 2; }, 15000));
    }

    // The page records a word: it starts a recording, the microphone reads
    // its file to the end (the reading-th time) and the page stops it.
    void recordReading(const testsupport::LogCapture &log, int reading)
    {
        window->slotInvokeMethodNotify("recordClick", {QString(kStartReading)});
        ASSERT_TRUE(microphoneRead(log, reading));
        window->slotInvokeMethodNotify("recordClick", {QString(kStopRecording)});
    }

    // Whether the microphone has read its file to the end count times.
    static bool microphoneRead(const testsupport::LogCapture &log, int count)
    {
        return testsupport::waitUntil(
            [&] {
                int ends = 0;
                for (const QString &line : log.linesWith("Phonex::onAudioInputStateChanged"))
                    ends += line.contains("IdleState");
                return ends >= count;
            },
            15000);
    }

    // The window, shown, with a probe on its view.
    void open()
    {
        window = std::make_unique<InteractQuestionWidget>(&BrowserEnvironment::get().manager());
        window->resize(480, 320);
        ASSERT_NE(window->view(), nullptr);
        window->show();
        probe = std::make_unique<ViewProbe>(window->view());
    }

    // The messages the page received, parsed, in order.
    QVector<QJsonObject> received() const
    {
        QVector<QJsonObject> messages;
        for (const auto &call : probe->calls) {
            if (call.method == "received")
                messages << QJsonDocument::fromJson(call.arguments.value(0).toString().toUtf8()).object();
        }
        return messages;
    }
    QVector<QJsonObject> received(const QString &action) const
    {
        QVector<QJsonObject> messages;
        for (const QJsonObject &message : received()) {
            if (message.value("action").toString() == action)
                messages << message.value("data").toObject();
        }
        return messages;
    }
    bool waitForReceived(const QString &action, int count = 1) const
    {
        return testsupport::waitUntil([&] { return received(action).size() >= count; }, 15000);
    }

    std::unique_ptr<InteractQuestionWidget> window;
    std::unique_ptr<ViewProbe> probe;
    QByteArray savedTmp;
    bool tmpChanged = false;
    bool hadTmp = false;
};

} // namespace

TEST_F(InteractQuestionWidgetBrowserTest, ExercisePageGetsItsQuestionAndReportsTheAnswer)
{
    testsupport::SchoolSim sim(testsupport::SchoolSim::Options{{}, kPages});
    ASSERT_TRUE(sim.ok());
    qApp->setProperty("exerciseHost", QString::fromStdString(sim.url("/files")));
    open();
    QSignalSpy loaded(window.get(), &InteractQuestionWidget::signalH5LoadFinished);
    QSignalSpy combos(window.get(), &InteractQuestionWidget::signalComboChanged);
    QSignalSpy completed(window.get(), &InteractQuestionWidget::signalCompleteAnswer);
    QSignalSpy events(window.get(), &InteractQuestionWidget::sigAddDot_Y);

    window->setLive(false);
    window->loadExercise(6, "c 1&x", "d-200", QString::fromUtf8("题#7"), "log-9", 3, 2);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !completed.isEmpty() && !loaded.isEmpty(); }, 15000));
    ASSERT_TRUE(waitForReceived("receiveNaPublicParameters"));

    // The address's ids arrive as they were, with the login cookies.
    const QJsonArray requests = testsupport::jsonArray(sim.requests("/files/exercise_qa"));
    ASSERT_EQ(requests.size(), 1);
    const QJsonObject request = requests.at(0).toObject();
    EXPECT_EQ(
        request.value("query").toObject(),
        (QJsonObject{{"courseId", "c 1&x"}, {"diyLessonId", "d-200"}, {"questionId", QString::fromUtf8("题#7")}}));
    const QString cookie = request.value("headers").toObject().value("cookie").toString();
    for (const char *expected : {"token=tk-question-5", "ptkwozxswin=tk-question-5", "ptkwozxswinUserId=uid-55"})
        EXPECT_TRUE(cookie.contains(expected)) << expected << " in " << qPrintable(cookie);

    // The call in other letter case was ignored: one exercise, then the
    // public parameters of a window that is not live.
    ASSERT_EQ(received("getExercise").size(), 1);
    const QJsonObject exercise = received("getExercise").at(0);
    EXPECT_EQ(exercise.value("questionId").toString(), QString::fromUtf8("题#7"));
    EXPECT_EQ(exercise.value("logId").toString(), QString("log-9"));
    EXPECT_EQ(exercise.value("courseId").toString(), QString("c-100"));
    EXPECT_EQ(exercise.value("playType").toInt(), 2);
    EXPECT_EQ(exercise.value("checkAnswer").toInt(), 2);
    EXPECT_EQ(exercise.value("institutionId").toString(), QString("24"));
    const QJsonObject publicParameters = received("receiveNaPublicParameters").at(0);
    EXPECT_EQ(publicParameters.value("liveType").toInt(), 2);
    EXPECT_EQ(publicParameters.value("logId").toString(), QString("log-9"));
    EXPECT_EQ(publicParameters.value("appId").toString(), QString("ryedu"));

    // The page answered: combo 0, three coins, the question complete.
    ASSERT_EQ(combos.size(), 1);
    EXPECT_EQ(combos.at(0).at(0).toInt(), 0);
    EXPECT_EQ(qApp->property("lessonGoldNum").toInt(), 13);
    EXPECT_EQ(completed.size(), 1);
    EXPECT_TRUE(window->isAnswered());

    // Its console error became an event of this exercise.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !events.isEmpty(); }, 15000));
    const QJsonObject event = events.at(0).at(0).toJsonObject();
    EXPECT_EQ(event.value("eventId").toString(), QString("interactiveFEJSOrResourceError"));
    EXPECT_EQ(event.value("messageId").toString(), QString("log-9"));
    EXPECT_EQ(event.value("extraValue").toObject().value("message").toString(),
              QString("exercise page: /files/exercise_qa"));

    // Reloaded, the page is told that the question was answered.
    window->reload();
    ASSERT_TRUE(waitForReceived("getExercise", 2));
    EXPECT_EQ(received("getExercise").at(1).value("checkAnswer").toInt(), 1);
    EXPECT_EQ(completed.size(), 1);
    EXPECT_EQ(qApp->property("lessonGoldNum").toInt(), 13);
}

TEST_F(InteractQuestionWidgetBrowserTest, RecordingRequestsAnswerWhyNothingWasRecorded)
{
    testsupport::SchoolSim sim(testsupport::SchoolSim::Options{{}, kPages});
    ASSERT_TRUE(sim.ok());
    // A microphone whose input cannot be opened: the recording fails once
    // the warrant is in.
    writeVersionIni(sim, "/nonexistent/reading.wav");
    qApp->setProperty("exerciseHost", QString::fromStdString(sim.url("/files")));
    open();
    window->setLive(true);
    window->loadExercise(6, "c", "d", "q", "log-1", 0, 1);
    ASSERT_TRUE(waitForReceived("getExercise"));
    // The page asks its public parameters as it loads: that answer must be in
    // before the parameters serve as the mark that a case's messages are in.
    ASSERT_TRUE(waitForReceived("receiveNaPublicParameters"));

    const QString start = "{\"recordStatus\":1,\"topicSubType\":2,\"recordUrl\":\"\",\"textContent\":\"a\","
                          "\"evaluateType\":1}";
    const struct
    {
        const char *name;
        bool microphone;
        QVariantList arguments;
        const char *errmsg; // null: nothing is sent to the page
    } cases[] = {
        {"start with a microphone", true, {start}, "录音失败"},
        {"start without one", false, {start}, "没有麦克风，录音失败！"},
        {"stop", true, {QString(kStopRecording)}, nullptr},
        {"status as text", true, {QString("{\"recordStatus\":\"1\"}")}, nullptr},
        {"other status", true, {QString("{\"recordStatus\":2}")}, nullptr},
        {"empty object", true, {QString("{}")}, nullptr},
        {"not json", true, {QString("{\"recordStatus\":1")}, nullptr},
        {"no argument", true, {}, nullptr},
    };
    for (const auto &c : cases) {
        rtcsim::control::reset();
        if (!c.microphone) {
            for (const rtcsim::Device &mic : rtcsim::control::devices(0))
                rtcsim::control::unplugDevice(0, mic.id);
        }
        const int before = received("getRecord").size();
        const int marks = received("receiveNaPublicParameters").size();
        window->slotInvokeMethodNotify("recordClick", c.arguments);
        // A later message marks that everything before it has arrived.
        window->slotInvokeMethodNotify("getNaPublicParameters", {});
        ASSERT_TRUE(waitForReceived("receiveNaPublicParameters", marks + 1)) << c.name;
        const QVector<QJsonObject> records = received("getRecord");
        if (!c.errmsg) {
            EXPECT_EQ(records.size(), before) << c.name;
            continue;
        }
        // A failure may come once the recorder has its warrant.
        ASSERT_TRUE(waitForReceived("getRecord", before + 1)) << c.name;
        ASSERT_EQ(received("getRecord").size(), before + 1) << c.name;
        EXPECT_EQ(received("getRecord").last(), (QJsonObject{{"recordUrl", ""},
                                                             {"voiceData", QJsonObject()},
                                                             {"errno", 1},
                                                             {"errmsg", QString::fromUtf8(c.errmsg)}}))
            << c.name;
        EXPECT_EQ(window->recordState(), 0) << c.name;
    }
    EXPECT_EQ(received("receiveNaPublicParameters").last().value("liveType").toInt(), 3) << "live, course type unset";

    // A refused warrant (a new login token makes the recorder ask again)
    // arrives as a failed evaluation.
    rtcsim::control::reset();
    ASSERT_TRUE(
        sim.addRoute(R"({"method": "POST", "path": "/tav/learning/studentWin/user/live/interact/xiansheng/sign",)"
                     R"( "status": 500, "json": {"success": false}})"));
    qApp->setProperty("token", "tk-question-6");
    const int before = received("getRecord").size();
    window->slotInvokeMethodNotify("recordClick", {start});
    ASSERT_TRUE(waitForReceived("getRecord", before + 1));
    EXPECT_EQ(received("getRecord").last().value("errmsg").toString(), QStringLiteral("评测失败"));
    EXPECT_EQ(window->recordState(), 0);
}

TEST_F(InteractQuestionWidgetBrowserTest, ExercisePageFromTheWebFolderReportsItsMissingPicture)
{
    testsupport::TempDir program;
    program.write("web/exercise_qa", testsupport::readFile(std::string(kPages) + "/exercise_qa"));
    BrowserEnvironment &env = BrowserEnvironment::get();
    env.sim().clearRequests();
    qApp->setProperty("exerciseHost", env.url("/vas-commonlocal-file"));
    open();
    window->setProgramDir(QString::fromStdString(program.path()));
    QSignalSpy events(window.get(), &InteractQuestionWidget::sigAddDot_Y);

    window->loadExercise(6, "c", "d", "q-web", "log-web", 0, 1);
    ASSERT_TRUE(waitForReceived("getExercise"));
    EXPECT_EQ(received("getExercise").at(0).value("questionId").toString(), QString("q-web"));
    EXPECT_TRUE(testsupport::jsonArray(env.sim().requests("/vas-commonlocal-file/exercise_qa")).isEmpty())
        << "the page came from the server";

    const auto resourceEvent = [&] {
        for (const auto &event : events) {
            const QJsonObject extra = event.at(0).toJsonObject().value("extraValue").toObject();
            if (extra.value("requestUrl").toString().endsWith("/missing-picture.png"))
                return event.at(0).toJsonObject();
        }
        return QJsonObject();
    };
    ASSERT_TRUE(testsupport::waitUntil([&] { return !resourceEvent().isEmpty(); }, 15000));
    EXPECT_EQ(resourceEvent().value("messageId").toString(), QString("log-web"));
    EXPECT_EQ(resourceEvent().value("extraValue").toObject().value("length").toInt(-1), 0);
}

TEST_F(InteractQuestionWidgetBrowserTest, AQuestionReplacedOrAWindowDeletedWhileItsPageLoads)
{
    BrowserEnvironment &env = BrowserEnvironment::get();
    const QJsonObject slowPage{
        {"method", "GET"},
        {"path", "/slow/exercise_qa"},
        {"body", QString::fromStdString(testsupport::readFile(std::string(kPages) + "/exercise_qa"))},
        {"contentType", "text/html"},
        {"delayMs", 1500}};
    env.sim().addRoute(QJsonDocument(slowPage).toJson(QJsonDocument::Compact).toStdString());
    qApp->setProperty("exerciseHost", env.url("/slow"));

    // A second question while the first page is still on its way: the page
    // that comes is given the second one only.
    open();
    QSignalSpy completed(window.get(), &InteractQuestionWidget::signalCompleteAnswer);
    window->loadExercise(6, "c", "d", "q-first", "log-1", 0, 2);
    window->loadExercise(6, "c", "d", "q-second", "log-2", 0, 2);
    ASSERT_TRUE(waitForReceived("getExercise"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !completed.isEmpty(); }, 15000));
    for (const QJsonObject &exercise : received("getExercise"))
        EXPECT_EQ(exercise.value("questionId").toString(), QString("q-second"));

    // Deleted while its page is on its way: the view goes with it, and a new
    // window shows its question all the same.
    window->loadExercise(6, "c", "d", "q-third", "log-3", 0, 2);
    QPointer<QObject> view = window->view()->getObject();
    probe.reset();
    window.reset();
    EXPECT_TRUE(view.isNull());
    open();
    window->loadExercise(6, "c", "d", "q-fourth", "log-4", 0, 2);
    ASSERT_TRUE(waitForReceived("getExercise"));
    EXPECT_EQ(received("getExercise").at(0).value("questionId").toString(), QString("q-fourth"));
}

// A second recording the page starts while the first is still uploading
// keeps both: each upload ends with its own answer to the page, and no WAV
// file stays behind.
TEST_F(InteractQuestionWidgetBrowserTest, ASecondRecordingDuringTheFirstsUploadKeepsBothResults)
{
    testsupport::SchoolSim sim(testsupport::SchoolSim::Options{{}, kPages});
    ASSERT_TRUE(sim.ok());
    testsupport::TempDir tmp;
    testsupport::LogCapture log;
    // The first upload's signature is slow, and then refused.
    ASSERT_NO_FATAL_FAILURE(openWhileUploading(sim, tmp, log, 3000));
    ASSERT_NO_FATAL_FAILURE(recordReading(log, 2));
    ASSERT_TRUE(waitForReceived("getRecord", 2));
    QList<int> errnos;
    for (const QJsonObject &record : received("getRecord"))
        errnos << record.value("errno").toInt();
    std::sort(errnos.begin(), errnos.end());
    EXPECT_EQ(errnos.first(), 0) << "the second recording was handed on";
    EXPECT_NE(errnos.last(), 0) << "the first recording's failure was handed on";
    EXPECT_EQ(testsupport::jsonArray(sim.uploads()).size(), 1);
    // Both files went with their uploads.
    EXPECT_EQ(recordingsBelow(tmp), QStringList());
}

TEST_F(InteractQuestionWidgetBrowserTest, RecordingIsScoredUploadedAndHandedToThePage)
{
    testsupport::SchoolSim sim(testsupport::SchoolSim::Options{{}, kPages});
    ASSERT_TRUE(sim.ok());
    testsupport::TempDir tmp;
    testsupport::LogCapture log;
    openRecordingPage(sim, tmp);
    ASSERT_TRUE(waitForReceived("getExercise"));

    window->slotInvokeMethodNotify("recordClick", {QString("{\"recordStatus\":1,\"topicSubType\":2,\"recordUrl\":\"\","
                                                           "\"textContent\":\"I like\\\\n\\\\\\\"cats\\\\\\\"\","
                                                           "\"evaluateType\":1}")});
    EXPECT_EQ(window->recordState(), 1);
    const auto fileRead = [&](int count) { return microphoneRead(log, count); };
    // The warrant first, then the engine scores what the microphone reads
    // until the file has been read to its end.
    ASSERT_TRUE(testsupport::waitUntil([&] { return log.has("Phonex::start_ssound"); }, 15000));
    ASSERT_TRUE(fileRead(1));
    EXPECT_EQ(testsupport::jsonArray(sim.requests("/tav/learning/studentWin/user/live/interact/xiansheng/sign")).size(),
              1);
    window->slotInvokeMethodNotify("recordClick", {QString(kStopRecording)});
    ASSERT_TRUE(waitForReceived("getRecord"));

    const QJsonArray uploads = testsupport::jsonArray(sim.uploads());
    ASSERT_EQ(uploads.size(), 1);
    const QJsonObject record = received("getRecord").last();
    EXPECT_EQ(record.value("errno").toInt(), 0);
    EXPECT_EQ(record.value("errmsg").toString(), QString());
    EXPECT_EQ(record.value("recordUrl").toString(), uploads.at(0).toObject().value("url").toString());
    EXPECT_FALSE(record.value("recordUrl").toString().isEmpty());
    const QJsonObject result = record.value("voiceData").toObject().value("result").toObject();
    EXPECT_FALSE(result.isEmpty());
    EXPECT_EQ(window->recordState(), 0);
    // The WAV file went with its upload.
    EXPECT_EQ(recordingsBelow(tmp), QStringList());
    // The page's escaped text reached the engine as plain text.
    EXPECT_TRUE(log.text().contains(R"("refText":"I like\n\"cats\"")")) << log.text().toStdString();

    // Closing the window while it records still scores the reading and
    // hands it to the (hidden) page.
    const QString start = kStartReading;
    window->slotInvokeMethodNotify("recordClick", {start});
    ASSERT_TRUE(fileRead(2));
    window->close();
    EXPECT_EQ(window->recordState(), 0);
    ASSERT_TRUE(waitForReceived("getRecord", 2));
    EXPECT_EQ(received("getRecord").last().value("errno").toInt(), 0);
    EXPECT_EQ(testsupport::jsonArray(sim.uploads()).size(), 2);

    // Deleting it while it records abandons the reading.
    window->slotInvokeMethodNotify("recordClick", {start});
    ASSERT_TRUE(testsupport::waitUntil([&] { return log.count("Phonex::start_ssound ssound_start 0") >= 3; }, 15000));
    probe.reset();
    window.reset();
    EXPECT_FALSE(testsupport::waitUntil([&] { return testsupport::jsonArray(sim.uploads()).size() > 2; }, 800));
    EXPECT_EQ(recordingsBelow(tmp), QStringList());
}

// The teacher ends an exercise while its recording is still uploading and
// pushes the next one into the same window: the upload stops with its file,
// and the next exercise's page hears nothing of the old recording.
TEST_F(InteractQuestionWidgetBrowserTest, ARecordingOfAnEndedExerciseDoesNotAnswerTheNextPage)
{
    testsupport::SchoolSim sim(testsupport::SchoolSim::Options{{}, kPages});
    ASSERT_TRUE(sim.ok());
    testsupport::TempDir tmp;
    testsupport::LogCapture log;
    // The upload's signature comes late, and then refused: an upload that
    // went on would end with a failure for the page.
    ASSERT_NO_FATAL_FAILURE(openWhileUploading(sim, tmp, log, 1500));

    window->closeWeb();
    EXPECT_EQ(window->recordState(), 0);
    EXPECT_EQ(recordingsBelow(tmp), QStringList()) << "the file went with its upload";
    const int before = received().size();
    window->show();
    window->loadExercise(6, "c", "d", "q-next", "log-2", 0, 1);
    ASSERT_TRUE(waitForReceived("getExercise", 2));
    EXPECT_EQ(received("getExercise").last().value("questionId").toString(), QString("q-next"));
    // Time for the late signature to come and be handed on.
    EXPECT_FALSE(testsupport::waitUntil(
        [&] {
            const QVector<QJsonObject> messages = received();
            for (int i = before; i < messages.size(); ++i) {
                if (messages.at(i).value("action").toString() == QLatin1String("getRecord"))
                    return true;
            }
            return false;
        },
        4000));
    EXPECT_EQ(recordingsBelow(tmp), QStringList());
}
