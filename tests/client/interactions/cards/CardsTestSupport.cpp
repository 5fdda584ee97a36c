/*
 * Runs one local school server for a whole test program and points the network centre's operator
 * at it. Tests set replies as routes on the server, let a card post through the operator and read
 * the posted bodies back. Routes, recorded requests and application properties outlive a single
 * test, so CardTest::SetUp() resets the first two and sets the properties before a card is made,
 * and TearDown() removes the properties.
 */
#include "CardsTestSupport.h"

#include "QtTestHelpers.h"

#include <kwonetwork/IKWOHttpOperator.h>
#include <kwonetwork/KWONetworkCenter.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QVariant>

namespace cardstest {

namespace {
// Setting and clearing both walk this list, so a name added here is also removed after each test.
const char *const kProperties[] = {"token",           "userId",          "deviceId",      "ryId",
                                   "qvzStudentId",    "courseId",        "lessonId",      "diyLessonId",
                                   "classId",         "className",       "teacherId",     "teacherName",
                                   "tutorId",         "tutorName",       "teacherRoomId", "roomId",
                                   "studentShowName", "userLectureId",   "groupId",       "groupName",
                                   "courseTypeFlag",  "lessonStartTime", "lessonEndTime", "lessonGoldNum",
                                   "questionId",      "interactType",    "isHideTitle"};
} // namespace

CardsServer &CardsServer::get()
{
    // Built on the first call and kept until the program ends, so all tests share its routes and
    // records.
    static CardsServer server;
    return server;
}

CardsServer::CardsServer()
{
    testsupport::SchoolSim::Options options;
    options.filesDir = std::string(KWO_SCHOOL_SIM_FILES);
    m_sim = std::make_unique<testsupport::SchoolSim>(options);
    // Needs the running server's address, so the server is created first.
    m_operator = std::make_unique<HostedHttpOperator>(KWONetworkCenter::getInstance()->getIKWOHttpOperator(),
                                                      testsupport::qstr(m_sim->url("/")));
}

QObject *CardsServer::operatorObject()
{
    return m_operator->getObject();
}

void CardsServer::reply(const QString &path, const QJsonObject &json)
{
    const QJsonObject route{{"method", "POST"}, {"path", "/" + path}, {"json", json}};
    m_sim->addRoute(QJsonDocument(route).toJson(QJsonDocument::Compact).toStdString());
}

void CardsServer::replyText(const QString &path, const QString &text)
{
    const QJsonObject route{{"method", "POST"}, {"path", "/" + path}, {"body", text}};
    m_sim->addRoute(QJsonDocument(route).toJson(QJsonDocument::Compact).toStdString());
}

QJsonArray CardsServer::bodies(const QString &path)
{
    QJsonArray result;
    // The server records a body as text; it is parsed again here so that tests compare fields and
    // not spelling.
    for (const QJsonValue &request : testsupport::jsonArray(m_sim->requests(("/" + path).toStdString())))
        result.append(testsupport::jsonObject(request.toObject().value("body").toString().toStdString()));
    return result;
}

void CardsServer::reset()
{
    m_sim->resetRoutes();
    m_sim->clearRequests();
}

void setSessionProperties()
{
    for (const char *name : kProperties)
        qApp->setProperty(name, QStringLiteral("%1-v").arg(QLatin1String(name)));
    // These two replace the "-v" values set by the loop. The gold has to be a number that tests
    // can add to: 10 and 3 coins make 13.
    qApp->setProperty("token", QStringLiteral("tok-SECRET"));
    qApp->setProperty("lessonGoldNum", 10);
}

void clearSessionProperties()
{
    // An invalid QVariant removes a dynamic property, so later readers find it unset and not
    // empty.
    for (const char *name : kProperties)
        qApp->setProperty(name, QVariant());
}

void CardTest::SetUp()
{
    // A fatal failure in SetUp() keeps the test's body from running without a server.
    ASSERT_TRUE(server().sim().ok());
    server().reset();
    setSessionProperties();
    room.resize(1000, 700);
    room.show();
}

void CardTest::TearDown()
{
    clearSessionProperties();
}

void loadApngPlugin()
{
    // Has to run before a movie is opened, because Qt searches the library paths for image
    // plug-ins when it looks for a format.
    QCoreApplication::addLibraryPath(QString::fromUtf8(KWO_PROGRAM_DIR));
}

} // namespace cardstest
