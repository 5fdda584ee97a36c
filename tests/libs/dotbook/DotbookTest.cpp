/*
 * Runs the Dotbook facade against a local HTTP server and checks what it sends and signals. Dots
 * and events enter through AddDot and AddDot_Y and wait until SetPublicParam or SetPublicParam_Y
 * has started their channel; AddDotImmediately and AddDotImmediately_Y then ask for an upload.
 * SetRole also queries the configuration service, whose answer comes back as signal_config_reply.
 * Requests and replies arrive some time after the call, so the tests wait for the server's record
 * or for the signal. The settings belong to the whole process and have to be set before the facade
 * is built and cleared after it.
 */
#include "dotbook/Dotbook.h"
#include "dotbook/DotbookSettings.h"
#include "dotbook/ET_HttpAPI.h"

#include "QtTestHelpers.h"
#include "SchoolSim.h"
#include "TempDir.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

using dotbook::DotbookSettings;
using testsupport::jsonArray;
using testsupport::jsonObject;
using testsupport::qstr;
using testsupport::waitUntil;

namespace {

// The routes in the tests below repeat these paths inside their JSON, so a change here is needed
// there too.
const char *const kDotPointPath = "/collect/point/addPoint";
const char *const kDotFastPath = "/collect/log/multi/v2/online";
const char *const kConfigPath = "/brindlewood/configuration/getConfig";

// A program folder of its own: version.ini points the collector and the
// configuration service at the local server, et.json lists two dot ids.
class DotbookTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The server has to be up first, because its address goes into version.ini.
        ASSERT_TRUE(sim.ok());
        // The count is shared by the whole process; failures of an earlier test would otherwise
        // carry over into this one.
        dotbook::ET_HttpAPI::setFailureCount(0);
        dir.write("version.ini", "[Host]\ncollectorHost=" + sim.baseUrl() + "\nconfigHost=" + sim.baseUrl()
                                     + "\n[Device]\ndeviceIdCommand=echo ProcessorId DEV-0042 processorid\n");
        dir.write("et.json", R"({"points":[{"pd":"tBnqRu","key_ids":[
            {"aad":"KWOZXJSDZXZB_38","type":"Click"},{"aad":"KWOZXJSDZXZB_42","type":"Page"}]}]})");
        DotbookSettings::setProgramDir(qstr(dir.path()));
        DotbookSettings::setWhitelistDir(qstr(dir.path()));
        // Built last, when the folder, both files and the settings are in place.
        dotbook = std::make_unique<Dotbook>();
    }

    void TearDown() override
    {
        // The facade goes first, while the settings still name this test's folder and the server
        // is still there.
        dotbook.reset();
        DotbookSettings::setProgramDir(QString());
        DotbookSettings::setWhitelistDir(QString());
    }

    static ETPublicParam publicParam()
    {
        ETPublicParam param;
        // Left empty: the id in the batch comes from the configured command, as DEV-0042.
        param.u2 = "";
        param.rpad = 1;
        param.channelType = 1;
        param.os = "windows";
        param.app_ver = "3.1.0";
        param.pd = "tBnqRu";
        return param;
    }

    // A failed ASSERT leaves only this helper. The test is marked as failed, but its body runs on.
    void route(const std::string &json) { ASSERT_TRUE(sim.addRoute(json)); }

    // Waits for at least count requests in total since the server started, not for new ones. When
    // the time runs out it returns what there is, so callers check the size before they index.
    QJsonArray recorded(const char *path, int count = 1)
    {
        QJsonArray requests;
        waitUntil([&] {
            requests = jsonArray(sim.requests(path));
            return requests.size() >= count;
        });
        return requests;
    }

    static QJsonObject bodyOf(const QJsonValue &request)
    {
        // The server's record is JSON that holds the body as text, so the body has to be parsed a
        // second time.
        return jsonObject(request.toObject().value("body").toString().toStdString());
    }

    testsupport::SchoolSim sim;
    testsupport::TempDir dir;
    std::unique_ptr<Dotbook> dotbook;
};

TEST_F(DotbookTest, WhitelistAndSwitchesGateAdding)
{
    EXPECT_TRUE(dotbook->AddDot("KWOZXJSDZXZB_38", ""));
    // Not listed in this fixture's et.json, so it is refused while the channel is switched on.
    EXPECT_FALSE(dotbook->AddDot("KWOZXJSDZXZB_1", ""));
    dotbook->ETSwitch(false);
    EXPECT_FALSE(dotbook->AddDot("KWOZXJSDZXZB_38", ""));
    dotbook->ETSwitch(true);
    EXPECT_TRUE(dotbook->AddDot("KWOZXJSDZXZB_42", ""));

    // The fast channel starts switched off.
    EXPECT_FALSE(dotbook->AddDot_Y(QJsonObject{{"event", "x"}}));
    dotbook->ETSwitch_Y(true);
    EXPECT_TRUE(dotbook->AddDot_Y(QJsonObject{{"event", "x"}}));
}

TEST_F(DotbookTest, DotsAddedBeforePublicParamsGoInTheFirstBatch)
{
    dotbook->SetClassID("0");
    ASSERT_TRUE(dotbook->AddDot("KWOZXJSDZXZB_38", R"({"ryid":"7"})"));
    // Not started yet: asking for an upload does nothing.
    dotbook->AddDotImmediately();
    // An upload that must not happen cannot be waited for; the 200 ms give a wrong one time to
    // show up.
    testsupport::processEventsFor(200);
    EXPECT_EQ(jsonArray(sim.requests(kDotPointPath)).size(), 0);

    dotbook->SetPublicParam(publicParam());
    dotbook->SetRole(ET_Role_Client);
    ASSERT_TRUE(dotbook->AddDot("KWOZXJSDZXZB_42", ""));
    dotbook->AddDotImmediately();

    const QJsonArray requests = recorded(kDotPointPath);
    ASSERT_EQ(requests.size(), 1);
    const QJsonObject batch = bodyOf(requests[0]);
    EXPECT_EQ(batch.value("u2").toString(), "DEV-0042");
    EXPECT_EQ(batch.value("rpad").toInt(), 1);
    EXPECT_EQ(batch.value("channelType").toInt(), 1);
    EXPECT_EQ(batch.value("os").toString(), "windows");
    EXPECT_EQ(batch.value("app_ver").toString(), "3.1.0");
    EXPECT_EQ(batch.value("pd").toString(), "tBnqRu");
    const QJsonArray data = batch.value("data").toArray();
    // Both dots are in one batch: the one added before the start was kept, not dropped.
    ASSERT_EQ(data.size(), 2);
    // The role is copied when a dot is added: default 1, then the one set.
    const QJsonObject first = data[0].toObject();
    EXPECT_EQ(first.value("aad").toString(), "KWOZXJSDZXZB_38");
    EXPECT_EQ(first.value("pp1").toString(), R"({"ryid":"7"})");
    EXPECT_EQ(first.value("role").toInt(), 1);
    EXPECT_EQ(first.value("class_id").toString(), "0");
    EXPECT_EQ(first.value("type").toInt(), 2);
    const QJsonObject second = data[1].toObject();
    EXPECT_EQ(second.value("aad").toString(), "KWOZXJSDZXZB_42");
    EXPECT_EQ(second.value("role").toInt(), 3);
    EXPECT_EQ(second.value("type").toInt(), 1);
    // An empty text is left out of the dot altogether, not sent as "".
    EXPECT_FALSE(second.contains("pp1"));
}

TEST_F(DotbookTest, FailedBatchReachesTheCollectorLater)
{
    // The server refuses twice, which uses up both attempts of the first upload; from the third
    // request on it answers normally.
    route(R"({"method":"POST","path":"/collect/point/addPoint","status":503,"body":"down","times":2})");
    dotbook->SetPublicParam(publicParam());
    dotbook->AddDot("KWOZXJSDZXZB_38", "kept");
    dotbook->AddDotImmediately();
    recorded(kDotPointPath, 2);

    // Both attempts failed; a later upload sends the dot once it is back in
    // the store.
    QJsonArray requests;
    // The dot returns to the store at some moment after the second failure. A call that comes too
    // early finds nothing to send, so the request is repeated until a third one is recorded.
    waitUntil([&] {
        dotbook->AddDotImmediately();
        requests = jsonArray(sim.requests(kDotPointPath));
        return requests.size() >= 3;
    });
    // Exactly three: the calls that found the store empty sent no batch.
    ASSERT_EQ(requests.size(), 3);
    const QJsonArray data = bodyOf(requests[2]).value("data").toArray();
    ASSERT_EQ(data.size(), 1);
    EXPECT_EQ(data[0].toObject().value("pp1").toString(), "kept");
}

// Only the exact text "0" gives "kwo". "00" gives "ryedu", so the flag is compared as text and not
// as a number.
TEST_F(DotbookTest, FastChannelSendsAppIdBusinessIdCommonAndEvents)
{
    const struct
    {
        const char *flag;
        const char *appId;
    } cases[] = {{"0", "kwo"}, {"00", "ryedu"}, {"1", "ryedu"}};
    // The server's record grows over all the rounds, so the number of requests expected grows with
    // it.
    int sent = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.flag);
        // A new facade each round, as channel and switch would otherwise still be on from the
        // round before.
        Dotbook facade;
        facade.ETSwitch_Y(true);
        // n differs from round to round, so an event left over from an earlier one would not
        // match.
        const QJsonObject event{{"eventId", "lesson_enter"}, {"n", sent}};
        ASSERT_TRUE(facade.AddDot_Y(event));
        // Not started yet.
        facade.AddDotImmediately_Y();
        // The id has 19 digits, more than a double holds exactly, so it has to travel as text.
        facade.SetPublicParam_Y(c.flag, QJsonObject{{"userId", "1234567890123456789"}});
        facade.AddDotImmediately_Y();
        const QJsonArray requests = recorded(kDotFastPath, ++sent);
        ASSERT_EQ(requests.size(), sent);
        const QJsonObject batch = bodyOf(requests[sent - 1]);
        EXPECT_EQ(batch.value("appId").toString(), c.appId);
        EXPECT_EQ(batch.value("businessId").toString(), "zezuz");
        EXPECT_EQ(batch.value("common").toObject().value("userId").toString(), "1234567890123456789");
        // Just this one event: the early call before the start neither sent nor lost it.
        EXPECT_EQ(batch.value("event").toArray(), QJsonArray{event});
    }
}

TEST_F(DotbookTest, RoleChoosesTheConfigurationGroupAndTheReplyIsSignalled)
{
    QSignalSpy replies(dotbook.get(), &Dotbook::signal_config_reply);
    const struct
    {
        // Only role 3 asks for group 3; the other two roles tried ask for group 4.
        qint32 role;
        int group;
    } cases[] = {{3, 3}, {1, 4}, {4, 4}};
    int sent = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.role);
        dotbook->SetRole(static_cast<ET_Role>(c.role));
        ++sent;
        // Once the reply has been signalled, its request is sure to be in the server's record, so
        // that can be read without another wait.
        ASSERT_TRUE(waitUntil([&] { return replies.size() == sent; }));
        const QJsonArray requests = jsonArray(sim.requests(kConfigPath));
        ASSERT_EQ(requests.size(), sent);
        const QJsonObject request = requests[sent - 1].toObject();
        EXPECT_EQ(request.value("method").toString(), "POST");
        EXPECT_EQ(request.value("headers").toObject().value("content-type").toString(), "application/json");
        // Compared as text, so a space or a further member in the body would fail as well.
        EXPECT_EQ(request.value("body").toString(), QString("{\"configGroup\":%1}").arg(c.group));
        const QJsonObject answer = replies.last().at(0).toJsonObject();
        EXPECT_TRUE(answer.value("success").toBool());
        EXPECT_TRUE(answer.value("data").isObject());
    }
}

TEST_F(DotbookTest, ConfigurationFailuresEmitNothing)
{
    QSignalSpy replies(dotbook.get(), &Dotbook::signal_config_reply);
    // Three ways to fail: an error status with readable JSON, a body that is no JSON, and an empty
    // body.
    const char *const routes[] = {
        R"({"method":"POST","path":"/brindlewood/configuration/getConfig","status":500,"json":{"success":false}})",
        R"({"method":"POST","path":"/brindlewood/configuration/getConfig","body":"not json"})",
        R"({"method":"POST","path":"/brindlewood/configuration/getConfig","body":""})",
    };
    int sent = 0;
    for (const char *r : routes) {
        SCOPED_TRACE(r);
        route(r);
        dotbook->SetRole(ET_Role_Client);
        // Waiting for the request first makes the silence mean something: the server was asked,
        // and still no signal follows.
        recorded(kConfigPath, ++sent);
        testsupport::processEventsFor(200);
        EXPECT_EQ(replies.size(), 0);
    }
}

TEST_F(DotbookTest, ArrayAnswerIsSignalledAsEmptyObject)
{
    // An array is valid JSON, so unlike the failures above it does lead to a signal, with an empty
    // object in it.
    route(R"({"method":"POST","path":"/brindlewood/configuration/getConfig","body":"[1,2]"})");
    QSignalSpy replies(dotbook.get(), &Dotbook::signal_config_reply);
    dotbook->SetRole(ET_Role_Client);
    ASSERT_TRUE(testsupport::waitForSignal(replies, 5000));
    EXPECT_TRUE(replies.at(0).at(0).toJsonObject().isEmpty());
}

TEST_F(DotbookTest, AnswerOfAnotherPathIsNotSignalled)
{
    route(R"({"method":"GET","path":"/other/path","json":{"success":true}})");
    QSignalSpy replies(dotbook.get(), &Dotbook::signal_config_reply);
    QNetworkAccessManager manager;
    // The reply comes from a manager outside the facade and is handed to its slot by hand, since
    // the facade itself would not ask for this path.
    QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(qstr(sim.url("/other/path")))));
    ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }));
    // A reply is a child of its manager. Without a parent it is no longer deleted along with the
    // manager at the end of the test.
    reply->setParent(nullptr);
    // The slot is looked up by name at run time; after a rename the call returns false, and the
    // assertion reports it.
    ASSERT_TRUE(QMetaObject::invokeMethod(dotbook.get(), "slotHttpReply", Q_ARG(QNetworkReply *, reply)));
    testsupport::processEventsFor(100);
    EXPECT_EQ(replies.size(), 0);
}

TEST_F(DotbookTest, DefaultSettingsWhenVersionIniIsMissing)
{
    // The folder is only named, so there is no version.ini in it and each setting falls back to
    // its default.
    DotbookSettings::setProgramDir(qstr(dir.file("empty")));
    EXPECT_EQ(DotbookSettings::collectorHost(), DotbookSettings::kDefaultCollectorHost);
    EXPECT_EQ(DotbookSettings::configHost(), DotbookSettings::kDefaultConfigHost);
    EXPECT_EQ(DotbookSettings::deviceIdCommand(), DotbookSettings::kDefaultDeviceIdCommand);
    // et.json follows the program folder unless its own folder is set.
    DotbookSettings::setWhitelistDir(QString());
    EXPECT_EQ(DotbookSettings::whitelistPath(), qstr(dir.file("empty")) + "/et.json");
    // Hosts without a trailing slash get one.
    dir.write("slash/version.ini", "[Host]\ncollectorHost=http://127.0.0.1:1\n");
    // The change of folder takes effect at once: the default read above is not kept.
    DotbookSettings::setProgramDir(qstr(dir.file("slash")));
    EXPECT_EQ(DotbookSettings::collectorHost(), "http://127.0.0.1:1/");
}

} // namespace
