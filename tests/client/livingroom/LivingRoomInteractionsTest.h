#pragma once

// The classroom window with its live lesson controller, whose requests and
// those of the cards the window opens reach the local school server through
// the network centre's own operator (the server is the cloud host of the
// test's version.ini).

#include "LivingRoomInteractionsAccess.h"
#include "LivingRoomLessonFixture.h"
#include "QtTestHelpers.h"

namespace livingroominteractions {

using testsupport::jsonArray;
using testsupport::qstr;
using testsupport::waitUntil;
using Access = LivingRoomTestAccess;

inline const std::string kBase = "/tav/learning/studentWin/";

inline std::unique_ptr<testsupport::TempDir> g_files;
inline std::unique_ptr<testsupport::SchoolSim> g_sim;

inline QJsonObject ok(const QJsonValue &data = QJsonObject())
{
    return QJsonObject{{"success", true}, {"code", "SUCCESS"}, {"data", data}};
}

inline QJsonObject parse(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// The bodies the school server received on a path, in order.
inline QList<QJsonObject> bodies(const std::string &path)
{
    QList<QJsonObject> out;
    for (const QJsonValue &request : jsonArray(g_sim->requests(kBase + path)))
        out << parse(request.toObject().value("body").toString());
    return out;
}

inline int requestsTo(const std::string &path)
{
    return jsonArray(g_sim->requests(kBase + path)).size();
}

// A lesson in the stand layout (live mode 303) unless told otherwise (302:
// the sit layout).
inline QJsonObject lessonReply(bool recorded, int liveMode = 303)
{
    const QJsonObject lesson{
        {"classId", 31},
        {"lessonId", 41},
        {"diyLessonId", 4141},
        {"liveMode", liveMode},
        {"courseType", 1},
        {"learningClassDto",
         QJsonObject{{"teacherId", 501}, {"assistantId", 601}, {"teacherName", "王老师"}, {"name", "一班"}}}};
    QJsonObject data{{"teacherLiveRoomSignDto", QJsonObject{{"roomId", 770001}, {"userFlag", "tav_s_7"}}},
                     {"assistantLiveRoomSignDto", QJsonObject{{"roomId", "880001"}}},
                     {"courseLessonDto", lesson},
                     {"liveRoomUserInfo", QJsonObject{{"userName", "小溪"}}}};
    if (recorded)
        data.insert("learningLetureDto", QJsonObject{{"lectureId", 11}});
    return ok(data);
}

class LivingRoomInteractionsTest : public LivingRoomLessonFixture
{
protected:
    static void SetUpTestSuite()
    {
        // The server also serves the packages of a preloaded game.
        g_files = std::make_unique<testsupport::TempDir>();
        const QString files = qstr(g_files->file("files"));
        QDir().mkpath(files);
        testzip::ZipWriter(files + "/base-1.zip").addFile("common/base.js", "base");
        testzip::ZipWriter(files + "/game-101.zip").addFile("index.html", "game 101");
        testsupport::SchoolSim::Options options;
        options.filesDir = files.toStdString();
        g_sim = std::make_unique<testsupport::SchoolSim>(options);
        ASSERT_TRUE(g_sim->ok());
        const std::string folder = calyxtest::programFolder();
        ASSERT_FALSE(folder.empty()) << "the test runs from a program folder of its own";
        // Read once, when the network centre makes its operator.
        std::ofstream(folder + "/version.ini") << "[Host]\ncloudHost=" << g_sim->baseUrl() << "\n";
    }

    static void TearDownTestSuite()
    {
        g_sim.reset();
        g_files.reset();
    }

    void SetUp() override
    {
        ASSERT_TRUE(g_sim && g_sim->ok());
        ASSERT_TRUE(g_sim->resetRoutes());
        ASSERT_TRUE(g_sim->clearRequests());
        const std::pair<const char *, const char *> values[] = {{"diyLessonId", "4141"},
                                                                {"roomId", "770001"},
                                                                {"parentRoomId", "660001"},
                                                                {"tutorId", "601"},
                                                                {"teacherId", "501"},
                                                                {"studentShowName", "小溪"},
                                                                {"exerciseHost", "https://exercise.example/"}};
        for (const auto &v : values)
            qApp->setProperty(v.first, QString::fromUtf8(v.second));
        qApp->setProperty("lessonGoldNum", 10);
        qApp->setProperty("courseTypeFlag", 1);
        setUpRoom(KWONetworkCenter::getInstance()->getIKWOHttpOperator());
    }

    void TearDown() override
    {
        EXPECT_TRUE(boxes.boxes.isEmpty()) << boxes.boxes.join(", ").toStdString();
        LivingRoomLessonFixture::TearDown();
    }

    // The controller takes a live (or recorded) lesson's parameters; the
    // window lays itself out for it.
    void open(bool recorded = false, int liveMode = 303)
    {
        ASSERT_TRUE(
            takeLesson(*g_sim, lessonReply(recorded, liveMode), ok(QJsonObject{{"switchStream", 1}}), recorded));
        ASSERT_EQ(controller->isNormalLiving(), !recorded);
        window->resize(1200, 700);
        window->resetUi();
        window->show();
        ASSERT_TRUE(g_sim->clearRequests());
    }

    QWidget *back() const { return window->mainBackWidget(); }

    InfoBoxAnswerer boxes;
};

} // namespace livingroominteractions
