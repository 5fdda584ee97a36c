// The red packet against the local school server: the count-down, the
// clicks, the answer request and its dot, the gold, "already taken", the
// first-outcome rule, the replay's gold status, and an overlay that goes
// away while its answer is under way.
#include "widgets/APngAnimationLabel.h"
#include "interactions/ARedPacketDataController.h"
#include "interactions/ARedPacketWidget.h"
#include "common/FreedMemoryRelease.h"

#include <apng/ApngWriter.h>
#include <kwonetwork/KWONetworkCenter.h>

#include <QApplication>
#include <QDir>
#include <QJsonDocument>
#include <QLabel>
#include <QMovie>
#include <QPointer>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "HostedHttpOperator.h"
#include "QtTestHelpers.h"
#include "SchoolSim.h"
#include "TempDir.h"
#include "WidgetLegibility.h"

using testsupport::jsonArray;
using testsupport::jsonObject;
using testsupport::qstr;
using testsupport::waitUntil;

namespace {

// The path keeps its leading slash, the form the local server is asked by and the operator's
// signals carry; a caller of http.post() drops it with mid(1).
const char *const kAnswerPath = "/tav/learning/studentWin/user/live/interact/answer/save";
const char *const kStatusPath = "/tav/learning/studentWin/user/live/interact/gold/status";

// Quick movies in place of the shipped ones, found first under "imageDir".
void writeMovie(const testsupport::TempDir &dir, const char *name, int plays)
{
    // Two frames of different colour are the least that gives a movie a frame to change to. The
    // play count goes to the writer: 0 repeats without end, which the packet to click needs, while
    // 1 lets the count-down and the opening come to their end.
    QVector<apng::ApngFrame> frames;
    for (const QColor &colour : {QColor(Qt::red), QColor(Qt::yellow)}) {
        apng::ApngFrame frame;
        frame.image = QImage(QSize(60, 60), QImage::Format_ARGB32);
        frame.image.fill(colour);
        frame.delayNum = 20;
        frames.append(frame);
    }
    const QString path = qstr(dir.file(std::string("interactWidget/redPacket/apng/") + name));
    QDir().mkpath(QFileInfo(path).absolutePath());
    // ASSERT_TRUE needs a function returning void, and it leaves only this helper: SetUp goes on
    // with the next movie, the test already marked as failed.
    ASSERT_TRUE(apng::ApngWriter::writeFile(path, QSize(60, 60), frames, plays));
}

// Each test builds its overlay with overlay(), sets the server's reply with answerWith() and then
// reads the outcome from signal spies, the requests the server recorded and the "lessonGoldNum"
// property. The session lives in properties of the application object and the pictures in a
// process-wide search path, so SetUp writes both before a widget exists.
class RedPacket : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.ok());
        QCoreApplication::addLibraryPath(KWO_PROGRAM_DIR); // the animated-picture plug-in
        writeMovie(movies, "count_down.png", 1);
        writeMovie(movies, "get.png", 0);
        writeMovie(movies, "red_packet_open.png", 1);
        // Search paths belong to the whole process, so the old list is kept for TearDown;
        // otherwise later tests would look in a folder that has gone with this fixture.
        savedImageDir = QDir::searchPaths("imageDir");
        QDir::setSearchPaths("imageDir", {qstr(movies.path())});
        // The ids all differ, so a value sent under the wrong name shows. The answer request
        // carries "ry-9" as its studentId, while the gold status request carries "s9" as
        // qvzStudentId.
        const QList<QPair<const char *, const char *>> session = {{"token", "tok-red"},
                                                                  {"userId", "u-9"},
                                                                  {"courseId", "c1"},
                                                                  {"lessonId", "l1"},
                                                                  {"ryId", "ry-9"},
                                                                  {"qvzStudentId", "s9"},
                                                                  {"packetInteractLogId", "log-7"},
                                                                  {"packetRoomId", "r-3"},
                                                                  {"studentShowName", "小明"}};
        for (const auto &value : session)
            qApp->setProperty(value.first, QString::fromUtf8(value.second));
        // The starting gold for the sums below: a reward of 5 must end at 15, and a refused one
        // must leave 10.
        qApp->setProperty("lessonGoldNum", 10);
    }
    void TearDown() override
    {
        QDir::setSearchPaths("imageDir", savedImageDir);
        // Setting an invalid QVariant removes a dynamic property, so no gold is carried into the
        // next test.
        qApp->setProperty("lessonGoldNum", QVariant());
    }

    // An overlay with short waits whose requests go to the local server.
    std::unique_ptr<ARedPacketWidget> overlay(int tickMs = 20)
    {
        // The operator has to be in place before startAnimation(), which leads to the answer
        // request. The controller gets only the address of the fixture's member; that holds
        // because a test's local widget is destroyed before the fixture.
        auto widget = std::make_unique<ARedPacketWidget>();
        widget->dataController()->setHttpOperator(&http);
        widget->setTickInterval(tickMs);
        // A tenth of a second in place of the 5000 ms of ResultShowMs, so that a test can wait for
        // the overlay to close by itself.
        widget->setResultShowTime(100);
        widget->resize(1000, 800);
        return widget;
    }

    // The data is JSON text put into the route as it stands, so the caller must pass a valid
    // value. With {"coinsCount": 5} and 600 the server waits 600 ms and then sends success true,
    // code 200 and that object as "data". The extra text follows the code directly and therefore
    // has to begin with its own comma.
    void answerWith(const std::string &data, int delayMs = 0, const std::string &extra = "")
    {
        ASSERT_TRUE(sim.addRoute(R"({"method": "POST", "path": ")" + std::string(kAnswerPath) + R"(", "delayMs": )"
                                 + std::to_string(delayMs) + R"(, "json": {"success": true, "code": 200)" + extra
                                 + R"(, "data": )" + data + "}}"));
    }

    // Asks the server afresh at each call, so it can be polled inside waitUntil(); it covers what
    // was recorded since the last clearRequests().
    QJsonArray answers() const { return jsonArray(sim.requests(kAnswerPath)); }

    // The operator's time-out of the request of that id on the path, as it
    // tells both its listeners by path and the owners by id.
    void timeOut(int requestId, const QString &path)
    {
        // The operator is at hand only as a QObject, so its signals are raised by name, and the
        // Q_ARG types must match their signatures. On the object's own thread invokeMethod() calls
        // directly, which lets a test check the outcome on the line after timeOut().
        QObject *object = http.getObject();
        QMetaObject::invokeMethod(object, "sglhttptimeout", Q_ARG(QString, path));
        QMetaObject::invokeMethod(object, "sglHttpRequestTimedOut", Q_ARG(int, requestId), Q_ARG(QString, path));
    }

    testsupport::SchoolSim sim;
    testsupport::TempDir movies;
    QStringList savedImageDir;
    // Must stay below sim: members are built in the order they are declared, and this one reads
    // the server's base URL. On the way out it is destroyed before the server it points to.
    HostedHttpOperator http{KWONetworkCenter::getInstance()->getIKWOHttpOperator(), qstr(sim.baseUrl())};
};

// The mouse events are delivered before mouseClick() returns, so clickCount() can be read straight
// after this call.
void clickPacket(ARedPacketWidget &widget, int times)
{
    for (int i = 0; i < times; ++i)
        QTest::mouseClick(widget.packetMovie(), Qt::LeftButton, {}, widget.packetMovie()->rect().center());
}

} // namespace

// Takes a packet through its whole life for two play types. The spies are made before show(), so
// that a signal sent early would be counted too.
TEST_F(RedPacket, ClicksAreAnsweredWithGold)
{
    // The play type decides the id of the dot. The second case makes no click at all and still
    // expects one answer request and one dot, both with a count of 0.
    struct Case
    {
        int playType;
        int clicks;
        const char *dot;
    };
    answerWith(R"({"coinsCount": 5, "rewardedFlag": false})");
    for (const Case &c : {Case{1, 3, "KWOZXJSDZXZB_69"}, Case{2, 0, "KWOZXJSDZXZB_85"}}) {
        // Drops the recorded requests but keeps the route, which serves both cases. The gold has
        // to be set back as well, since the first case leaves it at 15.
        sim.clearRequests();
        qApp->setProperty("lessonGoldNum", 10);
        auto widget = overlay();
        widget->setPlayType(c.playType);
        QSignalSpy dots(widget.get(), &ARedPacketWidget::sigAddDot);
        QSignalSpy closed(widget.get(), &ARedPacketWidget::signalClose);
        QSignalSpy after(widget.get(), &ARedPacketWidget::afterGoldAppear);
        widget->show();
        clickPacket(*widget, 2); // before the count-down ends: not counted
        widget->startAnimation(false);
        // Clicks count only once the opening movie has given way to the running count-down, so the
        // counted ones have to wait for this state.
        ASSERT_TRUE(waitUntil([&] { return widget->isCountingDown(); }, 3000));
        EXPECT_EQ(widget->promptLabel()->text(), QStringLiteral("快来点点吧"));
        clickPacket(*widget, c.clicks);
        // In the first case 2 early and 3 later clicks must give 3, not 5.
        EXPECT_EQ(widget->clickCount(), c.clicks);

        ASSERT_TRUE(testsupport::waitForSignal(closed, 5000)) << c.playType;
        EXPECT_EQ(widget->secondsLeft(), 0);
        EXPECT_FALSE(widget->isVisible());
        EXPECT_EQ(closed.size(), 1);
        ASSERT_EQ(after.size(), 1);
        // The signal carries the shortened time set in overlay(); the line below holds the default
        // of 5000 ms, which no test here waits for.
        EXPECT_EQ(after.at(0).at(0).toInt(), widget->resultShowTime());
        EXPECT_EQ(ARedPacketWidget::ResultShowMs, 5000);
        // Page 0 of the stack is the gold that was won, page 1 is "already taken".
        EXPECT_EQ(widget->resultStack()->currentIndex(), 0);
        EXPECT_EQ(widget->goldLabel()->text(), QStringLiteral("5"));
        EXPECT_EQ(widget->promptLabel()->text(), QStringLiteral("恭喜你获得"));
        EXPECT_EQ(qApp->property("lessonGoldNum").toInt(), 15);

        ASSERT_EQ(dots.size(), 1);
        // The dot's first argument is its id, the second its content as JSON text. Comparing whole
        // objects makes a missing, an additional or a wrongly typed member fail, for instance a
        // clickTimes sent as text.
        EXPECT_EQ(dots.at(0).at(0).toString(), QString::fromLatin1(c.dot));
        const QString dotText = dots.at(0).at(1).toString();
        EXPECT_TRUE(dotText.contains('\n')); // indented
        // The dot names the red packet by the log id of its message, which the
        // window stored as "packetInteractLogId".
        EXPECT_EQ(QJsonDocument::fromJson(dotText.toUtf8()).object(), QJsonObject({{"courseId", "c1"},
                                                                                   {"lessonId", "l1"},
                                                                                   {"ryId", "ry-9"},
                                                                                   {"interactLogId", "log-7"},
                                                                                   {"clickTimes", c.clicks}}));

        const QJsonArray sent = answers();
        ASSERT_EQ(sent.size(), 1);
        const QJsonObject request = sent.at(0).toObject();
        // The server records the body as text, so it is parsed a second time, apart from the
        // request record around it.
        const QJsonObject body = jsonObject(request.value("body").toString().toStdString());
        EXPECT_EQ(body.value("redEnvelopeClickCount").toInt(), c.clicks);
        EXPECT_EQ(body.value("interactType").toInt(), 3);
        EXPECT_EQ(body.value("playType").toInt(), c.playType);
        EXPECT_EQ(body.value("studentId").toString(), QStringLiteral("ry-9"));
        EXPECT_EQ(body.value("roomId").toString(), QStringLiteral("r-3"));
        EXPECT_EQ(body.value("logId").toString(), QStringLiteral("log-7"));
        EXPECT_EQ(request.value("headers").toObject().value("token").toString(), QStringLiteral("tok-red"));
    }
}

TEST_F(RedPacket, TakenRewardShowsAlreadyTakenWithoutGold)
{
    // The reply names 5 coins on purpose: the flag has to win over the amount, so the gold stays
    // at 10 and not 15.
    answerWith(R"({"coinsCount": 5, "rewardedFlag": true})");
    auto widget = overlay();
    QSignalSpy closed(widget.get(), &ARedPacketWidget::signalClose);
    widget->show();
    widget->startAnimation(false);
    ASSERT_TRUE(testsupport::waitForSignal(closed, 5000));
    EXPECT_EQ(widget->resultStack()->currentIndex(), 1);
    EXPECT_NE(widget->promptLabel()->text(), QStringLiteral("恭喜你获得"));
    EXPECT_EQ(qApp->property("lessonGoldNum").toInt(), 10);
}

// An answer that is empty or cannot be read ends the packet like a failed
// request: "already taken", no gold, and the overlay closes.
TEST_F(RedPacket, EmptyOrUnreadableAnswerEndsThePacket)
{
    const std::string replies[] = {
        R"("body": "{}", "contentType": "application/json")",
        R"("body": "[]", "contentType": "application/json")",
        R"("body": "not json")",
        R"("json": {"success": true, "data": "gold"})",
    };
    for (const std::string &reply : replies) {
        SCOPED_TRACE(reply);
        // The route of the round before has to go first, so that the reply under test is the one
        // that answers.
        ASSERT_TRUE(sim.resetRoutes());
        ASSERT_TRUE(sim.addRoute(R"({"method": "POST", "path": ")" + std::string(kAnswerPath) + "\", " + reply + "}"));
        auto widget = overlay();
        QSignalSpy finished(widget->dataController(), &ARedPacketDataController::signal_get_red_packet_finished);
        QSignalSpy closed(widget.get(), &ARedPacketWidget::signalClose);
        widget->show();
        widget->startAnimation(false);
        ASSERT_TRUE(testsupport::waitForSignal(closed, 5000));
        // The finished signal has to come exactly once, with false as its first argument. The gold
        // needs no setting back between rounds, since none of these replies may add to it.
        ASSERT_EQ(finished.size(), 1);
        EXPECT_FALSE(finished.at(0).at(0).toBool());
        EXPECT_FALSE(widget->isVisible());
        EXPECT_EQ(widget->resultStack()->currentIndex(), 1);
        EXPECT_EQ(qApp->property("lessonGoldNum").toInt(), 10);
    }
}

TEST_F(RedPacket, ComboWordChangesFromTheTwentySixthClick)
{
    // With ticks of 2 seconds the count-down stays open for all 26 clicks; at the usual 20 ms it
    // could run out between them.
    auto widget = overlay(2000);
    widget->show();
    widget->startAnimation(false);
    ASSERT_TRUE(waitUntil([&] { return widget->isCountingDown(); }, 3000));
    // The 25th click is the last with the first word and the 26th brings the second, so both sides
    // of the limit are checked.
    clickPacket(*widget, 25);
    EXPECT_TRUE(widget->comboRow()->isVisible());
    EXPECT_EQ(widget->comboCountLabel()->text(), QStringLiteral("25"));
    EXPECT_EQ(widget->comboWordLabel()->text(), QStringLiteral("连击"));
    clickPacket(*widget, 1);
    EXPECT_EQ(widget->comboWordLabel()->text(), QStringLiteral("好厉害"));
    // At scale 1 the word has its unscaled size of 44 pixels. Only the start of the style sheet is
    // compared, so what follows the size may change.
    widget->setScaleFactor(1.0f);
    EXPECT_TRUE(widget->comboWordLabel()->styleSheet().startsWith("font-size: 44px;"));
}

// A kick-off code reaches the student before the result, also in an error
// answer whose data is null or missing (the packet then ends as taken).
TEST_F(RedPacket, KickOffCodeIsPassedOnBeforeTheResult)
{
    // The code comes once as text beside a success, once as text beside null data and once as a
    // number without data. The number 1006 has to arrive as the text "1006" as well.
    const struct
    {
        const char *reply;
        const char *code;
    } cases[] = {
        {R"("success": true, "errorCode": "1006", "data": {"coinsCount": 0, "rewardedFlag": true})", "1006"},
        {R"("success": false, "errorCode": "1003", "data": null)", "1003"},
        {R"("success": false, "errorCode": 1006)", "1006"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reply);
        ASSERT_TRUE(sim.resetRoutes());
        ASSERT_TRUE(sim.addRoute(R"({"method": "POST", "path": ")" + std::string(kAnswerPath) + R"(", "json": {)"
                                 + c.reply + "}}"));
        auto widget = overlay();
        // Both lambdas write to one list, because two separate spies would count the signals but
        // not tell which came first.
        QStringList order;
        QObject::connect(widget.get(), &ARedPacketWidget::signalUserKickOff,
                         [&](const QString &code) { order << code; });
        QObject::connect(widget->dataController(), &ARedPacketDataController::signal_get_red_packet_finished,
                         [&] { order << "result"; });
        QSignalSpy closed(widget.get(), &ARedPacketWidget::signalClose);
        widget->show();
        widget->startAnimation(false);
        ASSERT_TRUE(testsupport::waitForSignal(closed, 5000));
        // The whole list is compared, so a code or a result that came twice would fail here too.
        EXPECT_EQ(order, QStringList({c.code, "result"}));
        EXPECT_EQ(qApp->property("lessonGoldNum").toInt(), 10);
    }
}

// Gold that is no whole number from 0 up adds nothing; a huge one holds
// the lesson's gold at the int range.
TEST_F(RedPacket, GoldOutsideItsRangeAddsNothingOrSaturates)
{
    // The last case is the sum that does not fit: 10 + 2147483647 is beyond int, so the total
    // stays at 2147483647 instead of wrapping to a negative number. The others count as 0 and
    // leave 10; 2.5 is not rounded and "7x" is not read as 7.
    const struct
    {
        const char *coins;
        int shown;
        int total;
    } cases[] = {
        {"-5", 0, 10}, {"2.5", 0, 10}, {"1e300", 0, 10}, {"\"7x\"", 0, 10}, {"2147483647", 2147483647, 2147483647},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.coins);
        qApp->setProperty("lessonGoldNum", 10);
        ASSERT_TRUE(sim.resetRoutes());
        // There is no rewardedFlag in this reply; a missing flag counts as not taken, or the last
        // case would add nothing.
        answerWith(std::string(R"({"coinsCount": )") + c.coins + "}");
        auto widget = overlay();
        QSignalSpy finished(widget->dataController(), &ARedPacketDataController::signal_get_red_packet_finished);
        widget->show();
        widget->startAnimation(false);
        // Waits for the finished signal and not for the close, so the lesson's gold must already
        // be updated when that signal has been seen.
        ASSERT_TRUE(waitUntil([&] { return finished.size() == 1; }, 5000));
        EXPECT_EQ(finished.at(0).at(1).toInt(), c.shown);
        EXPECT_EQ(qApp->property("lessonGoldNum").toInt(), c.total);
    }
}

TEST_F(RedPacket, TimeOutThenLateReplyPlaysOneSequence)
{
    // The 600 ms leave room to raise the time-out while the request is still open.
    answerWith(R"({"coinsCount": 5})", 600);
    auto widget = overlay();
    QSignalSpy closed(widget.get(), &ARedPacketWidget::signalClose);
    QSignalSpy after(widget.get(), &ARedPacketWidget::afterGoldAppear);
    QSignalSpy outcomes(widget->dataController(), &ARedPacketDataController::signal_get_red_packet_finished);
    widget->show();

    // Another window's time-out on the same path before this answer is sent changes nothing.
    const QString path = QString::fromLatin1(kAnswerPath);
    timeOut(-1, path);
    EXPECT_EQ(outcomes.size(), 0);

    widget->startAnimation(false);
    ASSERT_TRUE(waitUntil([&] { return widget->dataController()->isAnswerOutstanding(); }, 5000));
    // This time the id is the packet's own, so the failure is reported at once, without waiting
    // for the server.
    timeOut(widget->dataController()->requestId(), path);
    ASSERT_EQ(outcomes.size(), 1);
    EXPECT_FALSE(outcomes.at(0).at(0).toBool());

    // The late reply still brings its gold, but the overlay keeps its first outcome.
    ASSERT_TRUE(waitUntil([&] { return outcomes.size() == 2; }, 5000));
    EXPECT_EQ(qApp->property("lessonGoldNum").toInt(), 15);
    ASSERT_TRUE(waitUntil([&] { return closed.size() == 1; }, 5000));
    // Three times the result time of 100 ms, long enough for a second sequence started by the late
    // reply to show as another close.
    QTest::qWait(300);
    EXPECT_EQ(closed.size(), 1);
    EXPECT_EQ(after.size(), 1);
    EXPECT_EQ(widget->resultStack()->currentIndex(), 1);

    // A reply to an older request is not this packet's.
    const QJsonObject older{{"replayId", widget->dataController()->requestId() - 1},
                            {"data", QJsonObject{{"coinsCount", 9}}}};
    // The id to compare travels inside the reply as "replayId". If this one were accepted, its 9
    // coins would make the gold 24.
    QMetaObject::invokeMethod(http.getObject(), "sglHttpRequestFinish",
                              Q_ARG(QString, QString::fromLatin1(kAnswerPath)), Q_ARG(QJsonObject, older),
                              Q_ARG(QString, QString()));
    EXPECT_EQ(outcomes.size(), 2);
    EXPECT_EQ(qApp->property("lessonGoldNum").toInt(), 15);
}

// Another sender's failure and time-out on the shared answer path while the
// packet's own answer is held back by the server: the packet still ends with
// its own answer's gold.
TEST_F(RedPacket, AnotherSendersFailureOnTheAnswerPathLeavesThePacketsAnswer)
{
    answerWith(R"({"coinsCount": 5})", 600);
    auto widget = overlay();
    QSignalSpy outcomes(widget->dataController(), &ARedPacketDataController::signal_get_red_packet_finished);
    widget->show();
    widget->startAnimation(false);
    // Both foreign signals have to arrive while the packet's request is open; before that there
    // would be no answer of its own to lose.
    ASSERT_TRUE(waitUntil([&] { return widget->dataController()->isAnswerOutstanding(); }, 5000));
    const QString path = QString::fromLatin1(kAnswerPath);
    // Another card's answer on the same path, under an id of its own.
    const int other = http.post(QJsonObject(), QJsonObject{{"interactType", 1}}, path.mid(1), QString());
    // The foreign id is the higher one, so the controller has to look for its exact id: taking
    // "mine or newer" would let the time-out below end the packet.
    ASSERT_GT(other, widget->dataController()->requestId());
    // This signal carries the path, the status and the URL but no id, so it cannot tell whose
    // request failed. The packet must not take it for its own.
    QMetaObject::invokeMethod(http.getObject(), "sglHttpRequestError", Q_ARG(QString, path), Q_ARG(int, 500),
                              Q_ARG(QString, qstr(sim.baseUrl()) + path));
    timeOut(other, path);
    EXPECT_EQ(outcomes.size(), 0);
    // The foreign post meets the same delayed route, so two replies with 5 coins are due. Only the
    // one with the packet's id may count, which gives 15 and not 20.
    ASSERT_TRUE(waitUntil([&] { return outcomes.size() == 1; }, 5000));
    EXPECT_TRUE(outcomes.at(0).at(0).toBool());
    EXPECT_EQ(outcomes.at(0).at(1).toInt(), 5);
    EXPECT_EQ(qApp->property("lessonGoldNum").toInt(), 15);
}

TEST_F(RedPacket, ReplayWithTakenGoldOpensAtOnce)
{
    ASSERT_TRUE(sim.addRoute(R"({"method": "POST", "path": ")" + std::string(kStatusPath)
                             + R"(", "json": {"success": true, "data": true}})"));
    auto widget = overlay();
    widget->setPlayType(2);
    ARedPacketWidget *raw = widget.get();
    // The slot does the room's part: it starts the overlay with the answer to the status query.
    // With the overlay as context the connection ends with it, and the plain pointer spares the
    // lambda a reference to the unique_ptr.
    QObject::connect(raw, &ARedPacketWidget::sigGoldIsGet, raw, [raw](bool taken) {
        raw->startAnimation(taken);
        raw->show();
    });
    QSignalSpy closed(raw, &ARedPacketWidget::signalClose);
    widget->queryGoldStatus();
    ASSERT_TRUE(testsupport::waitForSignal(closed, 5000));
    // For gold already taken startAnimation(true) leaves out the count-down and the clicking and
    // goes to page 1. No answer is sent either, since there is nothing left to claim.
    EXPECT_FALSE(widget->countdownMovie()->isVisible());
    EXPECT_EQ(widget->resultStack()->currentIndex(), 1);
    EXPECT_EQ(widget->clickCount(), 0);
    EXPECT_TRUE(answers().isEmpty());
    const QJsonArray status = jsonArray(sim.requests(kStatusPath));
    ASSERT_EQ(status.size(), 1);
    EXPECT_EQ(jsonObject(status.at(0).toObject().value("body").toString().toStdString()),
              QJsonObject({{"qvzStudentId", "s9"}, {"logId", "log-7"}, {"ryId", "ry-9"}}));
}

TEST_F(RedPacket, OverlayDeletedWhileItsAnswerIsUnderWay)
{
    // The delay makes sure the overlay is gone before the reply is sent.
    answerWith(R"({"coinsCount": 5})", 200);
    auto widget = overlay();
    widget->show();
    widget->startAnimation(false);
    ASSERT_TRUE(waitUntil([&] { return widget->dataController()->isAnswerOutstanding(); }, 5000));
    widget.reset();
    // Shows that the request did reach the server, so the unchanged gold below comes from the
    // deleted receiver and not from a request that was never made.
    ASSERT_TRUE(waitUntil([&] { return answers().size() == 1; }, 5000));
    // Twice the server's delay of 200 ms, so the reply has had its time to arrive.
    QTest::qWait(400); // the reply has come and found no one
    EXPECT_EQ(qApp->property("lessonGoldNum").toInt(), 10);
}

// The packet's decoded frames are handed back to the system once, after the
// room's deleteLater on its close has deleted it; not while its frames play.
TEST_F(RedPacket, ClosedPacketHandsItsFreedMemoryBackOnce)
{
    answerWith(R"({"coinsCount": 5})");
    auto widget = overlay();
    // The overlay deletes itself through deleteLater here, so the unique_ptr has to give it up;
    // otherwise it would be deleted twice. The QPointer then tells when it is gone.
    ARedPacketWidget *raw = widget.release();
    QPointer<ARedPacketWidget> alive(raw);
    QObject::connect(raw, &ARedPacketWidget::signalClose, raw, &QObject::deleteLater);
    // The counter is static and may already have been raised by earlier overlays, so only the
    // difference counts.
    const int before = kwo::FreedMemoryRelease::releaseCount();
    QSignalSpy frames(raw->packetMovie()->movie(), &QMovie::frameChanged);
    raw->show();
    raw->startAnimation(false);
    ASSERT_TRUE(waitUntil([&] { return raw->isCountingDown(); }, 5000));
    // Three changes of a movie with two frames mean that a frame has come round again: the movie
    // is really playing when the count is compared.
    ASSERT_TRUE(waitUntil([&] { return frames.size() >= 3; }, 5000));
    EXPECT_EQ(kwo::FreedMemoryRelease::releaseCount(), before);

    ASSERT_TRUE(waitUntil([&] { return alive.isNull(); }, 10000));
    ASSERT_TRUE(waitUntil([&] { return kwo::FreedMemoryRelease::releaseCount() > before; }, 5000));
    // Leaves time for a second release to show up before the exact count is checked.
    QTest::qWait(100);
    EXPECT_EQ(kwo::FreedMemoryRelease::releaseCount(), before + 1);
}

namespace {

// The packet's own reds, as drawn.
bool isPacketRed(QRgb c)
{
    // The limits keep the figures' brown out: 0x8E4C24 is 142, 76, 36, and 142 is below the red
    // limit. White fails on green and blue.
    return qRed(c) > 170 && qGreen(c) < 90 && qBlue(c) < 90;
}

// Counts the red pixels within r, adding each test as 0 or 1. QRect's right() and bottom() are the
// last pixels inside, hence the <=. The bounds check comes before pixel(), so a rectangle reaching
// over the image's edge counts only the part inside; an empty one gives 0.
int packetRedIn(const QImage &image, const QRect &r)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += image.rect().contains(x, y) && isPacketRed(image.pixel(x, y));
    return n;
}

// Brings widgets with different parents into one coordinate system, that of the grabbed room.
// mapTo() requires the ancestor to be a real parent of the widget, directly or further up.
QRect within(const QWidget *w, const QWidget *ancestor)
{
    return QRect(w->mapTo(ancestor, QPoint(0, 0)), w->size());
}

} // namespace

// With the shipped pictures, over a white classroom at its smallest and its
// usual size: the packet to click fits the cell the layout gives it, the
// prompt below it and the result row above it stay clear of the packet, and
// the result's brown figures stand on a light ground.
TEST(RedPacketPictures, PacketFitsItsCellAndTheRowsStayClearOfIt)
{
    QCoreApplication::addLibraryPath(KWO_PROGRAM_DIR); // the animated-picture plug-in
    const QString artefacts = QString::fromUtf8(KWO_REWARDS_SCREENSHOTS);
    QDir().mkpath(artefacts);
    for (const QSize area : {QSize(1014, 708), QSize(1424, 800)}) {
        const QString size = QStringLiteral("%1x%2").arg(area.width()).arg(area.height());
        SCOPED_TRACE(size.toStdString());
        QWidget room;
        // The name in the style rule keeps the white ground to the room itself; a plain QWidget
        // rule would also reach the packet's child widgets and change what is measured.
        room.setObjectName(QStringLiteral("room"));
        room.setAttribute(Qt::WA_StyledBackground, true);
        room.setStyleSheet(QStringLiteral("QWidget#room{background:#FFFFFF;}"));
        room.resize(area);
        // The room owns the packet and deletes it at the end of each round.
        auto *packet = new ARedPacketWidget(&room);
        packet->resize(area);
        // Ten minutes, so that the result does not close while it is being grabbed and measured.
        packet->setResultShowTime(600000);
        room.show();
        packet->show();
        packet->startAnimation(false);
        ASSERT_TRUE(waitUntil([&] { return packet->packetMovie()->isVisible(); }, 10000));
        // Lets pending layout and paint events run, so that the rectangles read next are the final
        // ones.
        QApplication::processEvents();

        const QRect cell = within(packet->packetMovie()->parentWidget(), &room);
        const QRect movie = within(packet->packetMovie(), &room);
        const QRect resultArea = within(packet->resultStack()->parentWidget(), &room);
        EXPECT_TRUE(cell.contains(movie)) << movie.height() << " in " << cell.height();
        QImage shot = room.grab().toImage();
        EXPECT_TRUE(shot.save(artefacts + "/redPacketClick-" + size + ".png"));
        EXPECT_EQ(packetRedIn(shot, within(packet->promptLabel(), &room)), 0) << "快来点点吧 over the packet";
        EXPECT_EQ(packetRedIn(shot, resultArea), 0) << "the packet reaches into the result row";

        // Hands in the outcome directly, as this test has no local server. The overlay keeps its
        // first outcome, so a later one would not replace these 2 coins.
        packet->onGetRedPacketFinished(true, 2);
        ASSERT_TRUE(waitUntil(
            [&] {
                // A visible stack alone is not enough: the prompt's style sheet has to contain
                // "255)" too, or the picture could be taken before the result has its final look.
                return packet->resultStack()->isVisible()
                       && packet->promptLabel()->styleSheet().contains(QStringLiteral("255)"));
            },
            10000));
        QApplication::processEvents();
        shot = room.grab().toImage();
        EXPECT_TRUE(shot.save(artefacts + "/redPacketResult-" + size + ".png"));
        // Measured anew instead of reusing the earlier rectangles, since the layout may have moved
        // with the result row and the new prompt text.
        const QRect prompt = within(packet->promptLabel(), &room);
        const QRect row = within(packet->resultStack(), &room);
        EXPECT_EQ(packet->promptLabel()->text(), QStringLiteral("恭喜你获得"));
        EXPECT_EQ(packetRedIn(shot, prompt), 0) << "恭喜你获得 over the packet";
        EXPECT_EQ(packetRedIn(shot, row), 0) << "the result row over the packet";
        // The diamond beside the figures is whole within its row.
        const QWidget *diamond = packet->findChild<QWidget *>(QStringLiteral("redPacketDiamond"));
        ASSERT_NE(diamond, nullptr);
        EXPECT_TRUE(within(packet->resultStack()->parentWidget(), &room).contains(within(diamond, &room)))
            << diamond->width() << "x" << diamond->height() << " in a row " << resultArea.height() << " high";
        // The ground just left of the "+" sign, against the figures' brown.
        const QLabel *plus = nullptr;
        for (QLabel *label : packet->resultStack()->findChildren<QLabel *>())
            if (label->text() == QStringLiteral("+"))
                plus = label;
        ASSERT_NE(plus, nullptr);
        // Three pixels left of the label at half its height: outside the sign itself, so the pixel
        // is the ground and not part of a stroke.
        const QPoint ground = within(plus, &room).topLeft() + QPoint(-3, plus->height() / 2);
        // 4.5 to 1 is the usual least contrast for normal text; the brown is given as a fixed
        // value and not read from the picture, where smoothed edges would blur it.
        EXPECT_GE(testsupport::contrast(shot.pixel(ground), qRgb(0x8E, 0x4C, 0x24)), 4.5)
            << QColor(shot.pixel(ground)).name().toStdString();
    }
}
