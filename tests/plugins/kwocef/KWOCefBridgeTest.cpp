// A page and the client talking through a view: calls from the page,
// scripts and events from the client, queries answered by a handler.
#include "RecordingHandler.h"
#include "ViewFixture.h"

#include "QtTestHelpers.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantMap>

namespace {

QString page(const QString &title, const QString &script)
{
    // Both texts go into one arg() call, which replaces the placeholders in a single pass, so a
    // "%2" inside the title would stay as it is. The script is inserted unescaped and runs while
    // the body is parsed, when the title is already set.
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title>"
                          "</head><body><p>page</p><script>%2</script></body></html>")
        .arg(title, script);
}

} // namespace

using BridgeTest = ViewFixture;

TEST_F(BridgeTest, PageCallsReachTheSignalWithTheirArguments)
{
    RecordingHandler handler;
    view->setHandler(&handler);
    const QString url = env().addPage("/bridge/calls.html",
                                      page("calls", "QCefClient.invokeMethod('submitAnswer', 42, 'text \\u00e9', "
                                                    "{a: 1, b: [true, null]});"
                                                    "QCefClient.invokeMethod('isReady');"));
    ASSERT_TRUE(probe->load(url));
    // isReady is the page's last call, so once it has arrived submitAnswer is expected to be
    // recorded too.
    ASSERT_TRUE(probe->waitForCall("isReady"));

    EXPECT_EQ(probe->methods(), QStringList({"submitAnswer", "isReady"}));
    const QVariantList args = probe->argumentsOf("submitAnswer");
    ASSERT_EQ(args.size(), 3);
    EXPECT_EQ(args.at(0).toInt(), 42);
    // The doubled backslash in the page text leaves an escape for JavaScript to decode, while here
    // the compiler produces the letter itself. Equality shows that a non-ASCII character crosses
    // the bridge intact.
    EXPECT_EQ(args.at(1).toString(), QString::fromUtf8("text \u00e9"));
    const QVariantMap object = args.at(2).toMap();
    EXPECT_EQ(object.value("a").toInt(), 1);
    // The null keeps its place in the array, so the list has two entries, not one.
    EXPECT_EQ(object.value("b").toList().size(), 2);
    EXPECT_TRUE(probe->argumentsOf("isReady").isEmpty());

    EXPECT_GT(handler.lastBrowserId, 0);
    EXPECT_EQ(handler.lastFrameId, 0);
    // The handler lives on this test's stack and the view belongs to the fixture, so the view must
    // let go of it before the test returns.
    view->setHandler(nullptr);
}

TEST_F(BridgeTest, HandlerHearsOfEventsBeforeTheSignal)
{
    RecordingHandler handler;
    view->setHandler(&handler);
    // Handler and probe write into the same list, so positions in it give the order in which the
    // two were told.
    probe->journal = &handler.events;
    const QString url = env().addPage("/bridge/order.html", page("ordered", "QCefClient.invokeMethod('first');"));
    ASSERT_TRUE(probe->load(url));
    ASSERT_TRUE(probe->waitForCall("first"));
    ASSERT_TRUE(probe->waitForTitle("ordered"));

    const QStringList &events = handler.events;
    for (const QString what : {"first", "title:ordered", "loadEnd"}) {
        // Takes the entry with the "handler:" prefix if there is one and the bare name otherwise.
        // The result is -1 only when neither was recorded, which the assertion below catches
        // before the positions are compared.
        const int byHandler = events.indexOf(QStringLiteral("handler:") + what) >= 0
                                  ? events.indexOf(QStringLiteral("handler:") + what)
                                  : events.indexOf(what);
        const int bySignal = events.indexOf(QStringLiteral("signal:") + what);
        ASSERT_GE(byHandler, 0) << qPrintable(what) << " " << qPrintable(events.join(','));
        ASSERT_GE(bySignal, 0) << qPrintable(what) << " " << qPrintable(events.join(','));
        EXPECT_LT(byHandler, bySignal) << qPrintable(what);
    }
    probe->journal = nullptr;
    view->setHandler(nullptr);
}

TEST_F(BridgeTest, DragMethodIsHandledByTheViewAndOnlyItsExactName)
{
    RecordingHandler handler;
    view->setHandler(&handler);
    const QString url = env().addPage("/bridge/drag.html",
                                      page("drag", "QCefClient.invokeMethod('onDragAreaMouseDown');"
                                                   "QCefClient.invokeMethod('ondragareamousedown');"
                                                   "QCefClient.invokeMethod('OnDragAreaMouseDown', 1);"
                                                   "QCefClient.invokeMethod('done');"));
    ASSERT_TRUE(probe->load(url));
    // "done" is called last, so when it arrives the three calls before it have had their turn and
    // a missing one was really held back.
    ASSERT_TRUE(probe->waitForCall("done"));

    // Only the exact spelling is kept from both the signal and the handler. The two spellings that
    // differ in letter case are passed on like other methods, the second one even though it
    // carries an argument.
    EXPECT_EQ(probe->methods(), QStringList({"ondragareamousedown", "OnDragAreaMouseDown", "done"}));
    EXPECT_FALSE(handler.events.contains("handler:onDragAreaMouseDown"));
    EXPECT_TRUE(handler.events.contains("handler:ondragareamousedown"));
    EXPECT_TRUE(handler.events.contains("handler:OnDragAreaMouseDown"));
    view->setHandler(nullptr);
}

TEST_F(BridgeTest, ScriptRunsInThePageAndItsEffectIsReadBack)
{
    const QString url = env().addPage("/bridge/script.html",
                                      page("script",
                                           "window.receiveNativeData = function (text) {"
                                           "  QCefClient.invokeMethod('received', JSON.parse(text).data.value); };"));
    ASSERT_TRUE(probe->load(url));

    EXPECT_TRUE(view->executeJavaScript("document.title = 'ran ' + (6 * 7);"));
    EXPECT_TRUE(probe->waitForTitle("ran 42"));

    // The client's message form: compact JSON inside receiveNativeData('...'),
    // with backslashes, apostrophes and double quotes escaped for the literal.
    const QString value = QStringLiteral("it's \"quoted\" \\ back");
    const QJsonObject message{{"action", "t"}, {"data", QJsonObject{{"value", value}}}};
    QString text = QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
    // Backslashes must be doubled first; done later, this would also double those added for the
    // quotes. A double quote in the value is \" in the JSON, becomes \\" and then \\\", and the
    // JavaScript literal turns that back into \" for JSON.parse.
    text.replace("\\", "\\\\").replace("'", "\\'").replace("\"", "\\\"");
    EXPECT_TRUE(view->executeJavaScript(QStringLiteral("receiveNativeData('%1')").arg(text)));
    ASSERT_TRUE(probe->waitForCall("received"));
    // Equality here proves the whole round trip: JSON text, escaped literal, JSON.parse in the
    // page and the call back through the bridge.
    EXPECT_EQ(probe->argumentsOf("received").value(0).toString(), value);

    // An empty script is turned down through the return value.
    EXPECT_FALSE(view->executeJavaScript(QString()));
}

TEST_F(BridgeTest, QueryIsAnsweredThroughTheHandler)
{
    RecordingHandler handler;
    view->setHandler(&handler);
    const QString url = env().addPage(
        "/bridge/query.html",
        page("query", "QCefQuery({request: 'ping 1', "
                      "  onSuccess: function (r) { QCefClient.invokeMethod('answered', r); },"
                      "  onFailure: function (c, m) { QCefClient.invokeMethod('failed', c, m); }});"));
    ASSERT_TRUE(probe->load(url));
    ASSERT_TRUE(probe->waitForCall("answered"));
    // The reply is the request behind the prefix "answer:", so this shows both that the request
    // text reached the handler and that its answer came back to onSuccess.
    EXPECT_EQ(probe->argumentsOf("answered").value(0).toString(), QString("answer:ping 1"));
    EXPECT_EQ(handler.queries, QStringList({"ping 1"}));
    EXPECT_FALSE(probe->methods().contains("failed"));
    view->setHandler(nullptr);
}

TEST_F(BridgeTest, QueryWithoutHandlerStaysUnanswered)
{
    const QString url = env().addPage(
        "/bridge/unanswered.html",
        page("unanswered", "QCefQuery({request: 'ping', "
                           "  onSuccess: function (r) { QCefClient.invokeMethod('answered', r); },"
                           "  onFailure: function (c, m) { QCefClient.invokeMethod('failed', c, m); }});"
                           "QCefClient.invokeMethod('asked');"));
    ASSERT_TRUE(probe->load(url));
    // The page calls this after issuing the query, so the wait below starts with the query already
    // made.
    ASSERT_TRUE(probe->waitForCall("asked"));
    // Absence can only be shown by letting a wait run out, so a passing test takes the whole
    // timeout here. Neither callback may fire: a query nobody handles is not reported as failed.
    EXPECT_FALSE(probe->waitForCall("answered", 1000));
    EXPECT_FALSE(probe->methods().contains("failed"));
}

TEST_F(BridgeTest, BroadcastEventReachesThePageListener)
{
    const QString url = env().addPage("/bridge/event.html",
                                      page("event", "QCefClient.addEventListener('colorChange', function (e) {"
                                                    "  QCefClient.invokeMethod('gotEvent', e.colorChange); });"
                                                    "QCefClient.invokeMethod('listening');"));
    ASSERT_TRUE(probe->load(url));
    // The listener is registered before this call is made; an event broadcast earlier could find
    // nobody listening.
    ASSERT_TRUE(probe->waitForCall("listening"));

    view->broadcastEvent("colorChange", "red");
    view->broadcastEvent("otherEvent", "ignored");
    ASSERT_TRUE(probe->waitForCall("gotEvent"));
    // The value travels in a property named after the event, which is why the listener reads
    // e.colorChange. "otherEvent" has no listener and leaves no trace.
    EXPECT_EQ(probe->argumentsOf("gotEvent"), QVariantList({"red"}));
}

TEST_F(BridgeTest, ConsoleMessagesAreReportedAndLogged)
{
    const QString url = env().addPage("/bridge/console.html",
                                      page("console", "console.error('boom from page'); console.log('plain note');"));
    ASSERT_TRUE(probe->load(url));
    // Both messages must be in before the indexed checks below.
    ASSERT_TRUE(testsupport::waitUntil([&] { return probe->consoles.size() >= 2; }));

    // console.error arrives as level 4 and console.log as level 2, in the order the page wrote
    // them.
    EXPECT_EQ(probe->consoles.at(0).level, 4);
    EXPECT_EQ(probe->consoles.at(0).message, QString("boom from page"));
    EXPECT_EQ(probe->consoles.at(1).level, 2);
    const std::string log = testsupport::readFile(env().logPath().toStdString());
    EXPECT_NE(log.find("boom from page"), std::string::npos);
}

TEST_F(BridgeTest, NewWindowIsReportedAsPopupAndNotOpened)
{
    // This is only an address: no route is added for it, as nothing should ask for it.
    const QString target = env().url("/bridge/popup-target.html");
    const QString url = env().addPage("/bridge/popup.html", page("popup", ""));
    ASSERT_TRUE(probe->load(url));
    view->executeJavaScript(QStringLiteral("window.open('%1');").arg(target));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !probe->popups.isEmpty(); }));
    EXPECT_EQ(probe->popups.value(0), target);
    // The server's own record of requests shows that the target was not fetched, so the popup was
    // reported without being loaded.
    EXPECT_TRUE(testsupport::jsonArray(env().sim().requests("/bridge/popup-target.html")).isEmpty());
}
