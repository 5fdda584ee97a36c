// An interaction window's browser view as the bridge prepares it, with real
// pages: messages reach the page's receiveNativeData intact, the login
// cookies reach the exercise host and the "web" folder is served locally.
#include "BrowserEnvironment.h"
#include "kwocef/KWOCef.h"
#include "interactions/NativeDataMessage.h"
#include "QtTestHelpers.h"
#include "TempDir.h"
#include "ViewProbe.h"
#include "interactions/WebPageBridge.h"

#include "kwocef/IKWOCef.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Sends every message it receives back, parsed and written again, with
// whether it had a "data" member.
const char *kEchoPage = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>echo</title></head><body><script>"
                        "window.receiveNativeData = function (text) {"
                        "  var message = JSON.parse(text);"
                        "  QCefClient.invokeMethod('received', JSON.stringify(message), 'data' in message);"
                        "};</script></body></html>";

// The browser environment with its server is shared by all tests, while the window, the bridge and
// the probe are new for each. A test calls prepare(), loads a page through the probe and reads
// back what the page reported or what the server recorded.
class WebPageBridgeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The server outlives the single test, so requests of an earlier one have to be cleared
        // before they can be counted.
        env().sim().clearRequests();
        window = std::make_unique<QWidget>();
        window->resize(480, 320);
        bridge = new WebPageBridge(&env().manager(), "WebPageBridgeTest", window.get());
    }

    void TearDown() override
    {
        // The probe goes first because it was made on a view that lives inside the window. The
        // properties are then removed, so that no test inherits another's login.
        probe.reset();
        window.reset();
        for (const char *name : {"exerciseHost", "token", "userId"})
            qApp->setProperty(name, QVariant());
    }

    // Prepares the view inside the shown window, with a probe on it.
    IKWOCef *prepare()
    {
        // Gives null when no view could be made, and then there is no probe either; callers
        // therefore assert the result before they use the probe.
        IKWOCef *view = bridge->prepareView("about:blank", window.get());
        if (view) {
            window->show();
            probe = std::make_unique<ViewProbe>(view);
        }
        return view;
    }

    static BrowserEnvironment &env() { return BrowserEnvironment::get(); }

    std::unique_ptr<QWidget> window;
    // The bridge is handed the window as its owner and one test deletes it by hand, so the pointer
    // has to turn null by itself.
    QPointer<WebPageBridge> bridge;
    std::unique_ptr<ViewProbe> probe;
};

} // namespace

TEST_F(WebPageBridgeTest, MessagesReachThePageIntactWhateverTheirTextHolds)
{
    ASSERT_NE(prepare(), nullptr);
    ASSERT_TRUE(probe->load(env().addPage("/interactions/echo.html", kEchoPage)));

    // These are the characters that break a message pasted into script text: quotes and
    // backslashes end or alter a string, line breaks cut it, and U+2028 and U+2029 were line ends
    // in older JavaScript.
    const QJsonObject data{
        {"apostrophe", "it's"},
        {"quotes", "say \"hi\""},
        {"backslash", "C:\\web\\n"},
        {"newline", "line one\nline two\r\n"},
        {"cjk", QString::fromUtf8("录音失败，没有麦克风！")},
        {"mixed", QString::fromUtf8("\\'\"\\\"'\\\\ 中 \t</script>")},
        {"separators", QString::fromUtf8("a\u2028b\u2029c")},
        {"nested", QJsonObject{{"list", QJsonArray{"'", "\"", "\\", 1, true}}}},
    };
    const QJsonObject messages[] = {NativeDataMessage::make("paraData", data),
                                    NativeDataMessage::withoutData("receiveHomework")};
    for (const QJsonObject &message : messages)
        bridge->invokeWebMethod(message);

    // Waits for two calls or more and then asks for exactly two, so a message delivered twice
    // fails instead of being overlooked.
    ASSERT_TRUE(testsupport::waitUntil([&] { return probe->calls.size() >= 2; }, 15000));
    ASSERT_EQ(probe->calls.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const QVariantList arguments = probe->calls.at(i).arguments;
        const QJsonObject back = QJsonDocument::fromJson(arguments.value(0).toString().toUtf8()).object();
        // Compared as parsed objects, so the order of members and the way characters are escaped
        // do not matter. Matching by index also checks that the messages arrive in the order they
        // were sent.
        EXPECT_EQ(back, messages[i]) << qPrintable(arguments.value(0).toString());
        EXPECT_EQ(arguments.value(1).toBool(), i == 0) << "has data member";
    }
}

TEST_F(WebPageBridgeTest, ViewCarriesTheLoginCookiesAndServesTheWebFolder)
{
    testsupport::TempDir program;
    program.write("web/local.html", "<title>from the web folder</title>");
    // Folder, host and login all have to be set before prepareView(), which takes them over for
    // the view it makes.
    bridge->setProgramDir(QString::fromStdString(program.path()));
    qApp->setProperty("exerciseHost", env().url("/"));
    qApp->setProperty("token", "tk-bridge-31");
    qApp->setProperty("userId", "uid-7788");

    int connected = 0;
    // The callback has run by the time prepareView() returns, as the count is read right after.
    // The second call must hand back the existing view.
    IKWOCef *view = bridge->prepareView("about:blank", window.get(), [&](IKWOCef *) { ++connected; });
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(bridge->prepareView("about:blank", window.get()), view) << "a second view was made";
    EXPECT_EQ(connected, 1);
    EXPECT_EQ(view->getWidget()->parentWidget(), window.get());
    window->show();
    probe = std::make_unique<ViewProbe>(view);

    // A later change of the token does not reach the prepared view.
    qApp->setProperty("token", "tk-later");
    ASSERT_TRUE(probe->load(env().addPage("/interactions/exercise.html", "<title>exercise</title>")));
    const QJsonArray requests = testsupport::jsonArray(env().sim().requests("/interactions/exercise.html"));
    ASSERT_FALSE(requests.isEmpty());
    // The page may be asked for more than once, so the last request is read. Its single cookie
    // header holds all the pairs, the token under two names.
    const QString cookie = requests.last().toObject().value("headers").toObject().value("cookie").toString();
    for (const char *expected : {"token=tk-bridge-31", "ptkwozxswin=tk-bridge-31", "ptkwozxswinUserId=uid-7788"})
        EXPECT_TRUE(cookie.contains(expected)) << expected << " in " << qPrintable(cookie);
    EXPECT_FALSE(cookie.contains("tk-later")) << qPrintable(cookie);

    // The address is on the exercise host, but its folder name stands for "web" in the program
    // folder, so local.html comes from web/local.html. That the server recorded no request for it
    // shows the file was served locally.
    ASSERT_TRUE(probe->load(env().url("/vas-commonlocal-file/local.html")));
    EXPECT_TRUE(probe->waitForTitle("from the web folder"));
    EXPECT_TRUE(testsupport::jsonArray(env().sim().requests("/vas-commonlocal-file/local.html")).isEmpty());
}

TEST_F(WebPageBridgeTest, WithoutAViewCallsAreNoOpsAndTheViewGoesWithItsOwner)
{
    // Before any page: nothing to send to, nothing to register.
    bridge->invokeWebMethod(NativeDataMessage::withoutData("receiveHomework"));
    bridge->setPreloadDir("http", "/nonexistent", "gamePreload");
    EXPECT_EQ(bridge->view(), nullptr);

    IKWOCef *view = prepare();
    ASSERT_NE(view, nullptr);
    // Watches the view through its QObject, since the plain view pointer cannot tell that its
    // object has been deleted.
    QPointer<QObject> viewObject = view->getObject();
    delete bridge.data();
    EXPECT_TRUE(viewObject.isNull()) << "the bridge left its view behind";

    // A view that went with its window is not released a second time.
    bridge = new WebPageBridge(&env().manager(), "WebPageBridgeTest", window.get());
    ASSERT_NE(prepare(), nullptr);
    // The probe has to leave the view before the window takes the view down with it.
    probe.reset();
    // This bridge is given no owner, so it outlives the window that holds its view. After
    // window.reset() it must report no view, ignore further messages and not delete the view again
    // in its destructor.
    WebPageBridge *survivor = new WebPageBridge(&env().manager(), "survivor");
    IKWOCef *other = survivor->prepareView("about:blank", window.get());
    ASSERT_NE(other, nullptr);
    window.reset();
    EXPECT_EQ(survivor->view(), nullptr);
    survivor->invokeWebMethod(NativeDataMessage::withoutData("receiveHomework"));
    delete survivor;
}
