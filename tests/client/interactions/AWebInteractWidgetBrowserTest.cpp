// The web interaction window over a real browser view: the page's calls are
// answered in the page message format, and the loading page comes down when
// both the page has loaded and the minimum time has passed.
#include "trellis/AImageButton.h"
#include "widgets/ALoadingPage.h"
#include "interactions/AWebInteractWidget.h"
#include "BrowserEnvironment.h"
#include "HostedHttpOperator.h"
#include "kwocef/IKWOCef.h"
#include "kwocef/KWOCef.h"
#include "QtTestHelpers.h"
#include "SchoolSim.h"
#include "ViewProbe.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <kwonetwork/KWONetworkCenter.h>
#include <QTimer>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Asks for its parameters (once also under a name in other letter case) and
// reports every message back as its parsed object.
const char *kAskingPage =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>asking</title></head><body><script>"
    "window.receiveNativeData = function (text) {"
    "  QCefClient.invokeMethod('received', JSON.stringify(JSON.parse(text)));"
    "};"
    "QCefClient.invokeMethod('OnParaData');"
    "QCefClient.invokeMethod('onParaData');"
    "QCefClient.invokeMethod('getPushWorkParameters');"
    "QCefClient.invokeMethod('getNaPublicParameters');"
    "</script></body></html>";

// The window is built over the browser environment's shared manager, while the probe is made by
// each test that needs one, after setUrl, because it is built on the window's view. The properties
// live on the application object and would carry over into the next test, so TearDown sets them
// back to invalid values.
class AWebInteractWidgetBrowserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<AWebInteractWidget>(&BrowserEnvironment::get().manager());
        window->resize(480, 320);
    }
    void TearDown() override
    {
        // The probe was built on the window's view, so it goes before the window that owns that
        // view's place on screen.
        probe.reset();
        window.reset();
        for (const char *name :
             {"roomId", "courseTypeFlag", "institutionId", "qvzStudentId", "exerciseHost", "lessonGoldNum"})
            qApp->setProperty(name, QVariant());
    }

    std::unique_ptr<AWebInteractWidget> window;
    std::unique_ptr<ViewProbe> probe;
};

// Finds a message by counting only the calls named "received", from 0: with the calls onParaData,
// received, received, index 1 picks the third. An empty object means that no such message has come
// so far, which is why callers use isEmpty() both to wait for a message and to show that there is
// none.
QJsonObject received(const ViewProbe &probe, int index)
{
    int seen = 0;
    for (const auto &call : probe.calls) {
        if (call.method == "received" && seen++ == index)
            return QJsonDocument::fromJson(call.arguments.value(0).toString().toUtf8()).object();
    }
    return {};
}

} // namespace

TEST_F(AWebInteractWidgetBrowserTest, PageCallsAreAnsweredWithParametersAndOverrides)
{
    qApp->setProperty("roomId", "built-room");
    qApp->setProperty("courseTypeFlag", "1");
    qApp->setProperty("institutionId", "23");
    qApp->setProperty("qvzStudentId", "q-31");
    // roomId is set both here and as an application property, with different values, so the check
    // for "caller-room" shows that the caller's value wins.
    window->setParaData({{"roomId", "caller-room"}, {"pageData", QVariantMap{{"level", 2}}}});
    window->setUrl(BrowserEnvironment::get().addPage("/interactions/asking.html", kAskingPage));
    ASSERT_NE(window->view(), nullptr);
    probe = std::make_unique<ViewProbe>(window->view());
    window->showLoading();

    // Waiting for the third message covers all three calls that are to be answered; the checks
    // below then rely on the answers arriving in the order of the page's calls.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !received(*probe, 2).isEmpty(); }, 15000));
    const QJsonObject paraData = received(*probe, 0);
    EXPECT_EQ(paraData.value("action").toString(), QString("paraData"));
    const QJsonObject data = paraData.value("data").toObject();
    EXPECT_EQ(data.value("roomId").toString(), QString("caller-room"));
    EXPECT_EQ(data.value("pageData").toObject().value("level").toInt(), 2);
    // institutionId was set as a property but not by the caller, and must not slip into the page's
    // data.
    EXPECT_FALSE(data.contains("institutionId"));

    const QJsonObject pushWork = received(*probe, 1);
    EXPECT_EQ(pushWork.value("action").toString(), QString("pushWorkParameters"));
    EXPECT_EQ(pushWork.value("data").toObject(), data);

    const QJsonObject publicParameters = received(*probe, 2);
    EXPECT_EQ(publicParameters.value("action").toString(), QString("receiveNaPublicParameters"));
    const QJsonObject pub = publicParameters.value("data").toObject();
    EXPECT_EQ(pub.value("liveType").toInt(), 1);
    EXPECT_EQ(pub.value("appId").toString(), QString("kwo"));
    EXPECT_EQ(pub.value("userId").toString(), QString("q-31"));
    // The call in other letter case is the page's first. An answer to it would have taken index 0
    // and pushed the last of the three expected answers to index 3.
    EXPECT_TRUE(received(*probe, 3).isEmpty()) << "the call in other letter case was answered";
}

TEST_F(AWebInteractWidgetBrowserTest, LoadingPageComesDownWhenLoadedAndTheMinimumTimePassed)
{
    const QString url = BrowserEnvironment::get().addPage("/interactions/plain.html", "<title>plain</title>");
    window->setUrl(url);
    ASSERT_NE(window->view(), nullptr);
    ALoadingPage *loading = window->loadingPage();
    ASSERT_NE(loading, nullptr);
    QWidget *page = window->view()->getWidget();
    // Both halves are needed, since the loading page and the browser view swap places. isHidden()
    // asks for the widget's own state, so the result does not depend on whether a parent is on
    // screen.
    const auto covered = [&] { return !loading->isHidden() && page->isHidden(); };

    // The timers are driven by hand: their time-outs run the slots below.
    const auto startLoading = [&] {
        // showLoading starts both timers and puts the loading page up. The state change with true
        // as its first argument then reports that the page has begun to load; the later one with
        // false reports that it has finished.
        window->showLoading();
        EXPECT_TRUE(window->loadingEndTimer()->isActive());
        EXPECT_TRUE(window->loadingControlsTimer()->isActive());
        EXPECT_TRUE(covered());
        window->slotLoadingStateChanged(true, false, false);
    };
    const auto endTimerFires = [&] {
        // Stopping the timer first leaves it as a single time-out would, and keeps the real one
        // from running the same slot again later.
        window->loadingEndTimer()->stop();
        window->slotLoadingEndTimerOut();
    };

    // Loaded early (at 500 ms): the page waits for the 2000 ms timer.
    startLoading();
    // Only one of the two conditions is met here, so the loading page has to stay until the
    // timer's slot has run as well.
    window->slotLoadingStateChanged(false, false, false);
    EXPECT_TRUE(covered());
    endTimerFires();
    EXPECT_FALSE(covered());

    // Loaded late (at 5000 ms): shown when loading ends.
    startLoading();
    // The same two events in the opposite order: the time is up first, and the end of loading
    // uncovers the page.
    endTimerFires();
    EXPECT_TRUE(covered());
    window->slotLoadingStateChanged(false, false, false);
    EXPECT_FALSE(covered());

    // Never loaded: at 15000 ms the close and refresh buttons appear.
    startLoading();
    EXPECT_TRUE(loading->closeButton()->isHidden());
    window->loadingControlsTimer()->stop();
    window->slotShowLoadingUiTimerOut();
    EXPECT_FALSE(loading->closeButton()->isHidden());
    EXPECT_FALSE(loading->refreshButton()->isHidden());
    // The buttons only offer a way out. The page has not finished loading, so it stays covered.
    EXPECT_TRUE(covered());

    // Closed while loading: both timers stop, the window hides.
    startLoading();
    // The run before this one was left without an end of loading or an end of the minimum time, so
    // showLoading has to start afresh from a half-finished state before closeWeb is tried.
    window->closeWeb();
    EXPECT_FALSE(window->loadingEndTimer()->isActive());
    EXPECT_FALSE(window->loadingControlsTimer()->isActive());
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->url().isEmpty());

    // The same view is used again for the next page.
    IKWOCef *view = window->view();
    window->setUrl(url);
    // The pointers are compared because closing only empties the address; the view itself is kept
    // and must not be replaced.
    EXPECT_EQ(window->view(), view);
}

TEST_F(AWebInteractWidgetBrowserTest, OnlyTheReplyToTheLatestAnswerReachesThePage)
{
    BrowserEnvironment &env = BrowserEnvironment::get();
    const QJsonObject route{{"method", "POST"},
                            {"path", "/tav/learning/studentWin/user/live/interact/answer/save"},
                            {"body", "{\"success\":true,\"data\":{\"coinsCount\":3}}"},
                            {"contentType", "application/json"}};
    env.sim().addRoute(QJsonDocument(route).toJson(QJsonDocument::Compact).toStdString());
    IKWOHttpOperator *real = KWONetworkCenter::getInstance()->getIKWOHttpOperator();
    HostedHttpOperator http(real, env.url("/"));
    // The window is given the address of a local object that wraps the real operator with the test
    // server's address. The window must therefore be gone before this function returns.
    window->setHttpOperator(&http);

    const char *page = "<!DOCTYPE html><html><head><title>answers</title></head><body><script>"
                       "window.receiveNativeData = function (text) {"
                       "  QCefClient.invokeMethod('received', JSON.stringify(JSON.parse(text)));"
                       "};</script></body></html>";
    window->setUrl(env.addPage("/interactions/answers.html", page));
    ASSERT_NE(window->view(), nullptr);
    probe = std::make_unique<ViewProbe>(window->view());
    // This page makes no calls of its own when it loads, so its title is the sign that it has
    // arrived.
    ASSERT_TRUE(probe->waitForTitle("answers"));

    // The spy listens to the real operator and is in place before the answers go out, so it counts
    // both replies, including the one that the window is to drop.
    QSignalSpy replies(real->getObject(), SIGNAL(sglHttpRequestFinish(QString, QJsonObject, QString)));
    // The slot is called directly in place of the page, twice in a row, so that the second answer
    // is already the latest when the first reply is dealt with.
    for (const char *answer : {"{\"requestParam\":{\"answer\":\"A\"}}", "{\"requestParam\":{\"answer\":\"B\"}}"})
        window->slotInvokeMethodNotify("getAnswerResult", {QString(answer)});
    // Both replies must be in before the page's messages are looked at. Otherwise a missing
    // outdated result could simply mean that its reply was still on the way.
    ASSERT_TRUE(testsupport::waitUntil([&] { return replies.size() >= 2; }, 15000));
    // A later message comes after any answer result the page was sent.
    window->slotInvokeMethodNotify("onParaData", {});
    ASSERT_TRUE(testsupport::waitUntil([&] { return !received(*probe, 1).isEmpty(); }, 15000));

    // The replies may come back in either order, so the latest is the one with the highest
    // replayId, not the last to arrive: ids 8 and then 7 still give 8.
    int latest = -1;
    for (const auto &reply : replies)
        latest = std::max(latest, reply.at(1).toJsonObject().value("replayId").toInt());
    const QJsonObject answer = received(*probe, 0);
    EXPECT_EQ(answer.value("action").toString(), QString("answerResult"));
    EXPECT_EQ(answer.value("data").toObject().value("replayId").toInt(), latest);
    EXPECT_EQ(answer.value("data").toObject().value("data").toObject().value("coinsCount").toInt(), 3);
    // Index 1 being the later paraData message proves that just one answer result came before it.
    EXPECT_EQ(received(*probe, 1).value("action").toString(), QString("paraData"));

    const QJsonArray posted = testsupport::jsonArray(
        env.sim().requests("/tav/learning/studentWin/user/live/interact/answer/save"));
    // Both answers reach the server; it is only the reply to the earlier one that is held back
    // from the page.
    ASSERT_EQ(posted.size(), 2);
    window.reset();
}

TEST_F(AWebInteractWidgetBrowserTest, HomeworkPageHandsInItsAnswerAndClosesItself)
{
    // Our own homework page (pages/push_homework) from the school server's files.
    testsupport::SchoolSim sim(testsupport::SchoolSim::Options{{}, KWO_INTERACTION_TEST_PAGES});
    ASSERT_TRUE(sim.ok());
    const std::string answerSave = "/tav/learning/studentWin/user/live/interact/answer/save";
    QJsonObject route{{"method", "POST"},
                      {"path", QString::fromStdString(answerSave)},
                      {"json", QJsonObject{{"success", true}, {"data", QJsonObject{{"coinsCount", 5}}}}}};
    ASSERT_TRUE(sim.addRoute(QJsonDocument(route).toJson(QJsonDocument::Compact).toStdString()));
    IKWOHttpOperator *real = KWONetworkCenter::getInstance()->getIKWOHttpOperator();
    HostedHttpOperator http(real, QString::fromStdString(sim.url("/")));
    window->setHttpOperator(&http);
    qApp->setProperty("exerciseHost", QString::fromStdString(sim.url("/files")));
    qApp->setProperty("lessonGoldNum", 10);

    window->setParaData({{"roomId", "caller-room"}});
    window->setUrl(qApp->property("exerciseHost").toString() + "/push_homework");
    ASSERT_NE(window->view(), nullptr);
    probe = std::make_unique<ViewProbe>(window->view());
    QVector<bool> visibleAtSignal;
    // The window hides soon after this signal, so its visibility has to be noted at the moment of
    // the signal and cannot be read afterwards.
    QObject::connect(window.get(), &AWebInteractWidget::signalUpdateDiamonds,
                     [&] { visibleAtSignal.append(window->isVisible()); });
    window->showLoading();

    ASSERT_TRUE(testsupport::waitUntil([&] { return !visibleAtSignal.isEmpty(); }, 15000));
    // One entry of true means that the signal came exactly once and while the window was still up.
    EXPECT_EQ(visibleAtSignal, QVector<bool>{true});
    EXPECT_FALSE(window->isVisible());
    // The 10 set above plus the coinsCount of 5 in the server's reply.
    EXPECT_EQ(qApp->property("lessonGoldNum").toInt(), 15);
    const QJsonArray saved = testsupport::jsonArray(sim.requests(answerSave));
    ASSERT_EQ(saved.size(), 1);
    // The page was loaded by address alone, so the roomId in what it posts can only have come
    // through the window's parameters.
    EXPECT_EQ(QJsonDocument::fromJson(saved.at(0).toObject().value("body").toString().toUtf8()).object(),
              (QJsonObject{{"roomId", "caller-room"}, {"answer", "B"}}));
    QStringList actions;
    // The loop ends at the first index without a message, so the list holds all that the page was
    // sent, in order. An extra or repeated message would make the comparison fail.
    for (int i = 0; !received(*probe, i).isEmpty(); ++i)
        actions << received(*probe, i).value("action").toString();
    EXPECT_EQ(actions, (QStringList{"receiveNaPublicParameters", "pushWorkParameters", "answerResult"}));

    // Opened again, the page hands in another answer whose reply is slow; the
    // window goes before the reply comes, which then reaches no one.
    route.insert("delayMs", 1000);
    // The route keeps its method and path and gains a delay of 1000 ms, which leaves time to
    // destroy the window between the server seeing the request and the reply coming back.
    ASSERT_TRUE(sim.addRoute(QJsonDocument(route).toJson(QJsonDocument::Compact).toStdString()));
    QSignalSpy replies(real->getObject(), SIGNAL(sglHttpRequestFinish(QString, QJsonObject, QString)));
    window->setUrl(qApp->property("exerciseHost").toString() + "/push_homework");
    window->showLoading();
    // The count includes the answer of the first opening, so 2 means that the second one has
    // reached the server.
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return testsupport::jsonArray(sim.requests(answerSave)).size() == 2; }, 15000));
    probe.reset();
    window.reset();
    // The spy sits on the real operator, which outlives the window, so it can still tell when the
    // reply has come.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !replies.isEmpty(); }, 15000));
    // A reply that was still acted upon would have added another 5 and made this 20.
    EXPECT_EQ(qApp->property("lessonGoldNum").toInt(), 15);
}

// The teacher collects the homework while its page is still coming: the
// collection reaches the page once it has loaded, also after the window has
// closed, and only the latest page's; a new address drops what the earlier
// page had not yet been given.
TEST_F(AWebInteractWidgetBrowserTest, ACollectionWhileThePageLoadsReachesItOnceLoaded)
{
    testsupport::SchoolSim sim;
    ASSERT_TRUE(sim.ok());
    const char *page = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body><script>"
                       "window.receiveNativeData = function (text) {"
                       "  QCefClient.invokeMethod('received', JSON.stringify(JSON.parse(text)));"
                       "};</script></body></html>";
    for (const char *path : {"/slow_homework", "/other_homework"}) {
        // The delay of 1500 ms keeps each page loading while the calls below are made, so that the
        // messages have to be held rather than sent at once.
        const QJsonObject route{{"method", "GET"},
                                {"path", path},
                                {"body", page},
                                {"contentType", "text/html; charset=utf-8"},
                                {"delayMs", 1500}};
        ASSERT_TRUE(sim.addRoute(QJsonDocument(route).toJson(QJsonDocument::Compact).toStdString()));
    }
    window->setUrl(QString::fromStdString(sim.url("/other_homework")));
    ASSERT_NE(window->view(), nullptr);
    // This message is held for the first address. The next setUrl must discard it, or it would be
    // handed to the wrong page.
    window->invokeWhenLoaded(QJsonObject{{"action", "receiveHomework"}, {"page", "other"}});
    window->setUrl(QString::fromStdString(sim.url("/slow_homework")));
    probe = std::make_unique<ViewProbe>(window->view());
    window->showLoading();
    window->invokeWhenLoaded(QJsonObject{{"action", "receiveHomework"}, {"page", "slow"}});
    // Closing before the page has arrived must neither stop the load nor drop the message that is
    // waiting for it.
    window->closeWeb();

    ASSERT_TRUE(testsupport::waitUntil([&] { return !received(*probe, 0).isEmpty(); }, 15000))
        << "the collection given while the page loaded never reached it";
    // Had the earlier page's message been kept, it would have come first and stood at index 0 in
    // place of this one.
    EXPECT_EQ(received(*probe, 0), (QJsonObject{{"action", "receiveHomework"}, {"page", "slow"}}));
    EXPECT_TRUE(received(*probe, 1).isEmpty()) << "the earlier page's collection reached the later page";

    // Loaded, the page is given the next one at once.
    window->invokeWhenLoaded(QJsonObject{{"action", "receiveHomework"}, {"page", "again"}});
    ASSERT_TRUE(testsupport::waitUntil([&] { return !received(*probe, 1).isEmpty(); }, 15000));
    EXPECT_EQ(received(*probe, 1).value("page").toString(), QString("again"));
}
