/*
 * Drives KWOWebsocketManager against a local server that answers HTTP requests and hosts the
 * socket. start() asks for an app header; its answer starts the monitor program and leads to the
 * initUser request, whose answer opens the socket and sends the login. A shell script takes the
 * monitor's place and writes its arguments to a file, so the tests count starts by counting lines.
 * Each step runs asynchronously, so the tests wait for its trace in that file, the server's record
 * or a signal before checking. The last test needs no server and feeds messages straight to the
 * slot.
 */
#include "services/KWOWebsocketManager.h"

#include "HostedHttpOperator.h"
#include "LogCapture.h"
#include "QtTestHelpers.h"
#include "SchoolSim.h"
#include "TempDir.h"

#include <kwonetwork/KWONetworkCenter.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QStringList>
#include <QTimer>
#include <QWebSocket>
#include <gtest/gtest.h>
#include <memory>
#include <signal.h>

using testsupport::LogCapture;

using testsupport::jsonArray;
using testsupport::jsonObject;
using testsupport::qstr;
using testsupport::waitUntil;

namespace {

QString text(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

class WebsocketManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.ok());
        // Wraps the shared operator of the network center so that relative paths go to the local
        // server.
        http = std::make_unique<HostedHttpOperator>(KWONetworkCenter::getInstance()->getIKWOHttpOperator(),
                                                    qstr(sim.baseUrl()));
        // The monitor stand-in writes its arguments, one start per line, and stays running.
        argsFile = qstr(tmp.file("monitor-args.txt"));
        const std::string script = tmp.write("program/monitor", "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '"
                                                                    + argsFile.toStdString() + "'\nexec sleep 60\n");
        // The script can be started only with the execute permission set.
        QFile::setPermissions(qstr(script), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        manager.setMonitorProgram(qstr(script));
        manager.setHttpOperator(http.get());
        const int wsPort = sim.websocketPort();
        ASSERT_GT(wsPort, 0);
        manager.setSocketUrl(QUrl(QStringLiteral("ws://127.0.0.1:%1/websocket").arg(wsPort)));
        qApp->setProperty("token", "tok-1");
        qApp->setProperty("qvzStudentId", "5001");
        // The usual header must be in place before a test calls start(); tests that need another
        // one call header() again.
        header(1001, "it-secret-1", "uk-secret-1");
    }

    void TearDown() override
    {
        for (const char *name : {"token", "qvzStudentId"})
            qApp->setProperty(name, QVariant());
    }

    // Sets what the server answers to the header request from now on. A later call takes over from
    // an earlier one, and success false makes a refusal that still carries the data.
    void header(qint64 appId, const QString &itoken, const QString &userKey, bool success = true)
    {
        const QJsonObject data{{"appId", appId}, {"itoken", itoken}, {"userKey", userKey}};
        const QJsonObject route{{"method", "GET"},
                                {"path", "/tav/learning/studentWin/ws/getAppHeaderForStudent"},
                                {"json", QJsonObject{{"success", success}, {"data", data}}}};
        ASSERT_TRUE(sim.addRoute(text(route).toStdString()));
    }

    QStringList monitorStarts() const
    {
        QFile f(argsFile);
        // The file appears with the first start, so a file that can't be opened counts as no
        // starts.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // Skipping empty parts drops the piece after the last newline, so the list's size is the
        // number of starts.
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    // Messages the clients sent on the socket, parsed.
    QList<QJsonObject> socketMessages() const
    {
        QList<QJsonObject> out;
        // Parsed twice: the server's record is JSON whose "text" member holds the client's
        // message, itself JSON, as a string.
        for (const QJsonValue &m : jsonArray(sim.websocketMessages()))
            out << QJsonDocument::fromJson(m.toObject().value("text").toString().toUtf8()).object();
        return out;
    }

    // The header's answer asks initUser for the socket's user; that answer
    // opens the socket, which logs in.
    void openThroughInitUser()
    {
        // Needs start() to have been called. A connected socket alone is not enough for callers
        // that count messages, as the login may still be on its way; hence the second wait.
        ASSERT_TRUE(waitUntil([&] { return manager.socket()->state() == QAbstractSocket::ConnectedState; }, 5000));
        ASSERT_TRUE(waitUntil([&] { return !socketMessages().isEmpty(); }, 5000));
    }

    // Members are destroyed in reverse order, so the manager goes first, while the operator it was
    // given, the script's folder and the server still exist.
    testsupport::SchoolSim sim;
    testsupport::TempDir tmp;
    std::unique_ptr<HostedHttpOperator> http;
    KWOWebsocketManager manager;
    QString argsFile;
};

TEST_F(WebsocketManagerTest, HeaderStartsMonitorWithTheOneArgumentAndKeepsSecretsOutOfTheLog)
{
    // Held by pointer so that the capture can end as soon as its lines are copied, before the
    // checks run.
    auto log = std::make_unique<LogCapture>();
    manager.start(QJsonObject{{"userName", "小明 Lee"}});
    const bool started = waitUntil([&] { return !monitorStarts().isEmpty(); }, 10000);
    const QStringList lines = log->lines();
    log.reset();
    ASSERT_TRUE(started);

    // The space inside the user name must not split the argument: the count before the bar stays
    // 1.
    EXPECT_EQ(monitorStarts(),
              QStringList{"1|appid:=1001 itoken:=it-secret-1 userkey:=uk-secret-1 serverName:=KWOStudent role:=2 "
                          "userName:=小明 Lee"});
    ASSERT_NE(manager.monitorProcess(), nullptr);
    // Without a parent the process is not deleted as a child of the manager.
    EXPECT_EQ(manager.monitorProcess()->parent(), nullptr);

    const QJsonArray requests = jsonArray(sim.requests("/tav/learning/studentWin/ws/getAppHeaderForStudent"));
    ASSERT_EQ(requests.size(), 1);
    const QJsonObject request = requests.first().toObject();
    EXPECT_EQ(request.value("method").toString(), "GET");
    EXPECT_EQ(request.value("query").toObject().value("studentId").toString(), "5001");
    EXPECT_EQ(request.value("headers").toObject().value("token").toString(), "tok-1");

    // The request itself has to be in the log, or the search for secrets would pass on lines that
    // never covered it.
    EXPECT_FALSE(lines.filter("getAppHeaderForStudent").isEmpty());
    for (const char *secret : {"it-secret-1", "uk-secret-1", "tok-1"})
        EXPECT_TRUE(lines.filter(secret).isEmpty()) << secret << ": " << qPrintable(lines.filter(secret).join('\n'));
}

TEST_F(WebsocketManagerTest, ASecondHeaderEndsTheOldMonitorBeforeStartingANewOne)
{
    manager.start(QJsonObject{{"userName", "a"}});
    ASSERT_TRUE(waitUntil([&] { return monitorStarts().size() == 1; }));
    // processId() is 0 until QProcess has noticed the start, even if the script has already
    // written its line.
    ASSERT_TRUE(manager.monitorProcess()->waitForStarted(5000));
    const qint64 firstPid = manager.monitorProcess()->processId();
    ASSERT_GT(firstPid, 0);

    // Other values than the fixture's, so the second line in the file can't be mistaken for a
    // repeat of the first header.
    header(2002, "it-2", "uk-2");
    manager.start(QJsonObject{{"userName", "b"}});
    ASSERT_TRUE(waitUntil([&] { return monitorStarts().size() == 2; }));
    EXPECT_TRUE(monitorStarts().at(1).startsWith("1|appid:=2002 itoken:=it-2 userkey:=uk-2 "));
    EXPECT_TRUE(monitorStarts().at(1).endsWith("userName:=b"));
    // Signal 0 delivers nothing and just asks whether the process exists. An ended process that
    // nobody has waited for would still be found, so the old monitor must be both ended and reaped
    // by now.
    EXPECT_NE(::kill(static_cast<pid_t>(firstPid), 0), 0) << "the first monitor still runs";
}

TEST_F(WebsocketManagerTest, AReplacedMonitorsLossRestartsNothingADeadOneRestartsWithGrowingPauses)
{
    // 100 is the first pause and 400 the longest one in milliseconds, which keeps the real waits
    // of this test short.
    manager.setMonitorRestartDelays(100, 400, 60000);
    const char *headerPath = "/tav/learning/studentWin/ws/getAppHeaderForStudent";
    manager.start(QJsonObject{{"userName", "a"}});
    ASSERT_TRUE(waitUntil([&] { return monitorStarts().size() == 1; }));
    ASSERT_TRUE(manager.monitorProcess()->waitForStarted(5000));
    // A re-login replaces the monitor; the replaced one's hub connection goes
    // away, as the main window reports for module 18: nothing restarts.
    manager.start(QJsonObject{{"userName", "a"}});
    ASSERT_TRUE(waitUntil([&] { return monitorStarts().size() == 2; }));
    ASSERT_TRUE(manager.monitorProcess()->waitForStarted(5000));
    // Called while the new monitor runs, so the report can only concern the old one and must leave
    // the timer alone.
    manager.slotMonitorConnectionLost();
    EXPECT_FALSE(manager.monitorRestartTimer()->isActive());
    EXPECT_EQ(jsonArray(sim.requests(headerPath)).size(), 2);

    // The running monitor dies: it is started again after 100 ms, then after
    // 200 ms, 400 ms and 400 ms; a loss report for the same death
    // adds no restart.
    int expectedStarts = 2;
    // The pause doubles from 100 to 200 to 400; the next doubling would give 800 and is held at
    // 400.
    for (int pause : {100, 200, 400, 400}) {
        QProcess *monitor = manager.monitorProcess();
        ASSERT_NE(monitor, nullptr);
        ASSERT_TRUE(monitor->waitForStarted(5000));
        ::kill(static_cast<pid_t>(monitor->processId()), SIGKILL);
        // The timer becomes active once the manager has noticed the death, which makes the report
        // on the next line a second one for the same monitor.
        ASSERT_TRUE(waitUntil([&] { return manager.monitorRestartTimer()->isActive(); }, 5000));
        manager.slotMonitorConnectionLost();
        // Had the repeated report counted as another loss, the pause would already have moved on,
        // say from 100 to 200.
        EXPECT_EQ(manager.monitorRestartTimer()->interval(), pause);
        ++expectedStarts;
        ASSERT_TRUE(waitUntil([&] { return monitorStarts().size() == expectedStarts; }, 5000)) << pause;
    }
    // A restart asks for a new header instead of reusing the old one: two calls of start() and
    // four restarts make six requests.
    EXPECT_EQ(jsonArray(sim.requests(headerPath)).size(), expectedStarts);
    EXPECT_FALSE(manager.monitorRestartTimer()->isActive());
}

TEST_F(WebsocketManagerTest, HeadersThatFailOrAMissingProgramStartNothing)
{
    header(1001, "x", "y", false);
    manager.start(QJsonObject{{"userName", "a"}});
    // Counts requests on every path, so an initUser request sent after the refused header would
    // upset the counts here and below.
    ASSERT_TRUE(waitUntil([&] { return jsonArray(sim.requests()).size() == 1; }));
    QCoreApplication::processEvents();

    // Another path's reply changes nothing either.
    ASSERT_TRUE(
        sim.addRoute(R"({"method":"GET","path":"/tav/course/list","json":{"success":true,"data":{"appId":9}}})"));
    // The answer has success and an appId like a header's, so the manager has to tell replies
    // apart by more than their shape.
    http->get(QJsonObject(), QJsonObject(), "tav/course/list", QString());
    waitUntil([&] { return jsonArray(sim.requests()).size() == 2; });
    QCoreApplication::processEvents();
    EXPECT_EQ(manager.monitorProcess(), nullptr);
    EXPECT_TRUE(monitorStarts().isEmpty());

    header(1001, "x", "y", true);
    // Now the header is good and the program is what's missing, which tests the other way to end
    // up without a monitor.
    manager.setMonitorProgram(qstr(tmp.file("program/no-such-monitor")));
    manager.start(QJsonObject{{"userName", "a"}});
    ASSERT_TRUE(waitUntil([&] { return jsonArray(sim.requests()).size() == 3; }));
    // The header's reply is taken once the argument carries it.
    const QString argument = "appid:=1001 itoken:=x userkey:=y serverName:=KWOStudent role:=2 userName:=a";
    EXPECT_TRUE(waitUntil([&] { return manager.monitorArgument() == argument; }, 5000))
        << manager.monitorArgument().toStdString();
    // The argument was built, yet a process that could not start is not kept.
    EXPECT_EQ(manager.monitorProcess(), nullptr);
}

TEST_F(WebsocketManagerTest, InitUserOpensTheSocketLogsInAndNoticesBecomeLessonUpdates)
{
    // An initUser answer to a request of another sender opens nothing.
    QSignalSpy answers(http->getObject(), SIGNAL(sglHttpRequestFinish(QString, QJsonObject, QString)));
    // Sent through the same operator and on the same path as the manager's own request, so the
    // path alone can't tell the manager whose answer this is.
    http->post(QJsonObject{{"Content-Type", "application/json"}}, QJsonObject(), "interactweb/api/user/initUser",
               QString());
    ASSERT_TRUE(waitUntil([&] { return answers.size() == 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(manager.socket()->state(), QAbstractSocket::UnconnectedState) << "another sender's answer was taken";

    manager.start(QJsonObject{{"userName", "a"}});
    openThroughInitUser();
    const QJsonArray initUser = jsonArray(sim.requests("/interactweb/api/user/initUser"));
    // The first is the foreign request from above, the second the manager's own, which is why
    // last() is examined.
    ASSERT_EQ(initUser.size(), 2);
    EXPECT_EQ(jsonObject(initUser.last().toObject().value("body").toString().toStdString()).value("qvzStudentId"),
              QJsonValue("5001"));
    // The server numbers requests as they come; the header has to be asked first because the login
    // needs its itoken and userKey.
    EXPECT_LT(jsonArray(sim.requests("/tav/learning/studentWin/ws/getAppHeaderForStudent"))
                  .first()
                  .toObject()
                  .value("seq")
                  .toInt(),
              initUser.last().toObject().value("seq").toInt());
    const QJsonObject state = jsonObject(sim.websocketState());
    const QJsonArray handshakes = state.value("handshakes").toArray();
    ASSERT_EQ(handshakes.size(), 1);
    EXPECT_EQ(handshakes.first().toObject().value("path").toString(), "/websocket");
    EXPECT_EQ(handshakes.first().toObject().value("protocol").toString(), "INTERACT");

    // The login joins both answers: appId, userKey and itoken come from the header, userId from
    // initUser. The numeric appId 1001 is sent as the text "1001".
    const QJsonObject expectedLogin{{"action", "action/base/login"},
                                    {"body", QJsonObject{{"appId", "1001"},
                                                         {"userId", "880001"},
                                                         {"userKey", "uk-secret-1"},
                                                         {"itoken", "it-secret-1"},
                                                         {"device", 3}}}};
    ASSERT_EQ(socketMessages().size(), 1);
    EXPECT_EQ(socketMessages().first(), expectedLogin);
    // Compact JSON on the wire.
    EXPECT_FALSE(jsonArray(sim.websocketMessages()).first().toObject().value("text").toString().contains(' '));

    QSignalSpy updates(&manager, &KWOWebsocketManager::signalLessonUpdate);
    // The body is JSON inside a string; the update is expected to carry the parsed object, not the
    // text.
    const QJsonObject notice{{"action", "NOTICE_TAV_COURSE_LIST_UPDATE"}, {"body", "{\"courseId\":42}"}};
    ASSERT_EQ(sim.pushNotice(text(notice).toStdString()), 1);
    ASSERT_TRUE(testsupport::waitForSignal(updates, 5000));
    EXPECT_EQ(updates.first().first().toJsonObject(), (QJsonObject{{"courseId", 42}}));

    // The heartbeat slot sends its action over the open socket.
    manager.slotTimeOut();
    ASSERT_TRUE(waitUntil([&] { return socketMessages().size() == 2; }, 5000));
    EXPECT_EQ(socketMessages().at(1), (QJsonObject{{"action", "action/base/heartBeat"}}));
    // Neither timer runs here although the intervals are set, so the heartbeat above was sent
    // because the slot was called directly.
    EXPECT_FALSE(manager.heartbeatTimer()->isActive());
    EXPECT_FALSE(manager.reconnectTimer()->isActive());
    EXPECT_EQ(manager.heartbeatTimer()->interval(), 20000);
    EXPECT_EQ(manager.reconnectTimer()->interval(), 60000);
}

TEST_F(WebsocketManagerTest, AMessageOverTheBoundIsDroppedUnread)
{
    manager.start(QJsonObject{{"userName", "a"}});
    openThroughInitUser();
    QSignalSpy updates(&manager, &KWOWebsocketManager::signalLessonUpdate);
    QSignalSpy disconnected(manager.socket(), &QWebSocket::disconnected);
    testsupport::LogCapture log;
    // The padding alone is 262144 bytes, and the body and notice around it add to that. The action
    // and courseId are those of a valid notice, so size is the only reason to refuse it.
    const QJsonObject body{{"courseId", 42}, {"pad", QString(256 * 1024, QLatin1Char('p'))}};
    const QJsonObject notice{{"action", "NOTICE_TAV_COURSE_LIST_UPDATE"}, {"body", text(body)}};
    ASSERT_EQ(sim.pushNotice(text(notice).toStdString()), 1);
    // Either event ends the wait: a disconnect is the expected result, while an update would show
    // at once that the message was read.
    ASSERT_TRUE(waitUntil([&] { return !disconnected.isEmpty() || !updates.isEmpty(); }, 10000));
    EXPECT_TRUE(updates.isEmpty());
    EXPECT_TRUE(log.has("bytes was dropped"));
    // 4096 is far below the padding's length, so a log line quoting the message would exceed it.
    EXPECT_LT(log.text().size(), 4096) << "the message stays out of the log";
}

TEST_F(WebsocketManagerTest, ReconnectClosesAndOpensAgainWithANewLogin)
{
    manager.start(QJsonObject{{"userName", "a"}});
    openThroughInitUser();
    // Made after the first connection, so what it records is the reopening.
    QSignalSpy connected(manager.socket(), &QWebSocket::connected);
    manager.slotReconnectTimeOut();
    ASSERT_TRUE(testsupport::waitForSignal(connected, 5000));
    // The server's list still holds the first login, so the new one is the second message, at
    // index 1.
    ASSERT_TRUE(waitUntil([&] { return socketMessages().size() == 2; }, 5000));
    EXPECT_EQ(socketMessages().at(1).value("action").toString(), "action/base/login");
    EXPECT_EQ(jsonObject(sim.websocketState()).value("handshakes").toArray().size(), 2);
}

TEST(WebsocketNoticeTest, OnlyCourseListNoticesBecomeUpdates)
{
    // Without a server, an operator or start(): the slot handles a message with no open socket.
    KWOWebsocketManager manager;
    QSignalSpy updates(&manager, &KWOWebsocketManager::signalLessonUpdate);
    struct Case
    {
        const char *message;
        int updates;
        QJsonObject body;
    };
    // A body may be JSON text or already an object. Text that doesn't parse, or parses to an array
    // such as [1,2], still gives one update, with an empty object. Another action, no action, or a
    // message that isn't JSON gives none.
    const Case cases[] = {
        {R"({"action":"NOTICE_TAV_COURSE_LIST_UPDATE","body":"{\"a\":1}"})", 1, QJsonObject{{"a", 1}}},
        {R"({"action":"NOTICE_TAV_COURSE_LIST_UPDATE","body":"not json"})", 1, QJsonObject()},
        {R"({"action":"NOTICE_TAV_COURSE_LIST_UPDATE","body":"[1,2]"})", 1, QJsonObject()},
        {R"({"action":"NOTICE_TAV_COURSE_LIST_UPDATE","body":{"b":2}})", 1, QJsonObject{{"b", 2}}},
        {R"({"action":"OTHER","body":"{\"a\":1}"})", 0, QJsonObject()},
        {R"(not json at all)", 0, QJsonObject()},
        {R"({})", 0, QJsonObject()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        // Forgets the earlier cases, so count() and first() below concern this message alone.
        updates.clear();
        manager.slotOnReceiveMsg(QString::fromUtf8(c.message));
        ASSERT_EQ(updates.count(), c.updates);
        // With no update expected there is no first entry to read.
        if (c.updates) {
            EXPECT_EQ(updates.first().first().toJsonObject(), c.body);
        }
    }
}

} // namespace
