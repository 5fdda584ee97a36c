/*
 * Runs the version check over HTTP against a simulated server and then tests the update decision
 * on its own. A check is started with checkVersion, and its outcome arrives as one of three
 * signals, each watched by a spy: finished, error or timeout. HttpAPI, UpdaterConfig and
 * VersionInfo are shared instances, so what one check or test leaves in them is still there for
 * the next one.
 */
#include "updater/Controller.h"
#include "updater/HttpAPI.h"
#include "ProgramFolder.h"
#include "QtTestHelpers.h"
#include "SchoolSim.h"
#include "updater/UpdaterConfig.h"
#include "updater/VersionInfo.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace updater;
using testsupport::qstr;
using testupdater::ProgramFolder;

namespace {

const char kPath[] = "/brindlewood/version/public/checkVersion.do";

// The member order matters: sim has to exist before folder, whose ini text contains the
// simulator's address, and both before SetUp reads that ini.
class VersionCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.ok());
        ASSERT_EQ(readConfig(), 0);
    }
    // The timeout lives in the shared HttpAPI, so a test's short limit would otherwise carry over
    // into the next test.
    void TearDown() override { HttpAPI::instance()->setTimeout(3000); }

    testsupport::SchoolSim sim;
    ProgramFolder folder{ProgramFolder::ini(30, "1.2.3", qstr(sim.url(kPath)))};
    HttpAPI *api = HttpAPI::instance();
    QSignalSpy finished{api, &HttpAPI::signal_api_check_version_finished};
    QSignalSpy errors{api, &HttpAPI::signal_api_check_version_error};
    QSignalSpy timeouts{api, &HttpAPI::signal_api_check_version_time_out};
};

TEST_F(VersionCheckTest, PostsTheInstalledVersionAndReadsTheFirstPatch)
{
    api->checkVersion();
    ASSERT_TRUE(testsupport::waitForSignal(finished, 5000));
    EXPECT_EQ(finished.at(0).at(0).toBool(), true); // the shipped reply: up to date
    EXPECT_TRUE(VersionInfo::instance().version.isEmpty());

    const QJsonArray requests = testsupport::jsonArray(sim.requests(kPath));
    ASSERT_EQ(requests.size(), 1);
    const QJsonObject request = requests.at(0).toObject();
    EXPECT_EQ(request.value("method").toString(), "POST");
    // The parameters travel in the query string; the POST body stays empty.
    EXPECT_EQ(request.value("rawQuery").toString(), "appId=30&platformId=2&version=1.2.3");
    EXPECT_EQ(request.value("body").toString(), "");

    // Two patches are offered and the first must win, so nothing of 9.9.9 may appear below.
    ASSERT_TRUE(sim.addRoute(R"({"method": "POST", "path": "/brindlewood/version/public/checkVersion.do",
        "json": {"status": 1, "body": {"version": "", "describe": "d", "patchs": [
          {"version": "1.2.4", "isForceUpdate": 1, "url": "u1", "describe": "p1", "size": 12, "sha256": "AB"},
          {"version": "9.9.9", "url": "u2"}]}}})"));
    api->checkVersion();
    ASSERT_TRUE(testsupport::waitForSignal(finished, 5000));
    const VersionInfo &info = VersionInfo::instance();
    EXPECT_EQ(info.version, "");
    EXPECT_EQ(info.patchVersion, "1.2.4");
    EXPECT_EQ(info.patchUrl, "u1");
    EXPECT_EQ(info.patchIsForceUpdate, 1);
    EXPECT_EQ(info.patchSize, 12);
    // The reply's "AB" is stored in lower case.
    EXPECT_EQ(info.patchSha256, "ab");
    EXPECT_EQ(info.setupPath, "./temp/Client");

    // A reply with status 0 still ends in the finished signal, with false and code 3, and leaves
    // the stored VersionInfo alone.
    ASSERT_TRUE(sim.addRoute(R"({"method": "POST", "path": "/brindlewood/version/public/checkVersion.do",
        "json": {"status": 0, "errorCode": 500, "errorMessage": "x"}})"));
    api->checkVersion();
    ASSERT_TRUE(testsupport::waitForSignal(finished, 5000));
    EXPECT_EQ(finished.last(), QList<QVariant>({false, 3}));
    EXPECT_EQ(VersionInfo::instance().patchVersion, "1.2.4"); // untouched
    // Valid JSON, but an array where an object is needed: false with code 2.
    ASSERT_TRUE(sim.addRoute(R"({"method": "POST", "path": "/brindlewood/version/public/checkVersion.do",
        "body": "[1]"})"));
    api->checkVersion();
    ASSERT_TRUE(testsupport::waitForSignal(finished, 5000));
    EXPECT_EQ(finished.last(), QList<QVariant>({false, 2}));
    // Bad content is not a transport failure, so neither of the other signals may have fired.
    EXPECT_EQ(errors.count() + timeouts.count(), 0);
}

TEST_F(VersionCheckTest, ALateReplyTimesOutOnceAndARefusedConnectionFailsOnce)
{
    ASSERT_TRUE(sim.addRoute(R"({"method": "POST", "path": "/brindlewood/version/public/checkVersion.do",
        "delayMs": 1500, "json": {"status": 1, "body": {}}})"));
    // The limit of 300 ms expires well before the reply at 1500 ms. Waiting 1600 ms more reaches
    // about 1900 ms, late enough to show that the reply sets off no second signal.
    api->setTimeout(300);
    api->checkVersion();
    ASSERT_TRUE(testsupport::waitForSignal(timeouts, 5000));
    EXPECT_FALSE(finished.wait(1600)); // the late reply would have arrived by now
    EXPECT_EQ(timeouts.count(), 1);
    EXPECT_EQ(finished.count() + errors.count(), 0);

    // With the simulator gone the connection is refused. The limit is still 300 ms, so the further
    // wait gives a timer left running the chance to show itself as a second timeout.
    sim.stop();
    api->checkVersion();
    ASSERT_TRUE(testsupport::waitForSignal(errors, 5000));
    EXPECT_FALSE(finished.wait(300));
    EXPECT_EQ(errors.count(), 1);
    EXPECT_EQ(timeouts.count(), 1);
}

TEST_F(VersionCheckTest, PlainHttpGoesOnlyToThisMachine)
{
    // https is accepted for any of these hosts, plain http only for the IPv4 and IPv6 loopback
    // addresses, and another scheme not even there.
    EXPECT_TRUE(HttpAPI::isTrustedTransport(QUrl("https://update.example/x")));
    EXPECT_TRUE(HttpAPI::isTrustedTransport(QUrl("http://127.0.0.1:8600/x")));
    EXPECT_TRUE(HttpAPI::isTrustedTransport(QUrl("http://[::1]/x")));
    EXPECT_FALSE(HttpAPI::isTrustedTransport(QUrl("http://update.example/x")));
    EXPECT_FALSE(HttpAPI::isTrustedTransport(QUrl("ftp://127.0.0.1/x")));
    // Overrides the address in the shared config; the refusal must come back as an error signal,
    // so that a caller waiting for an outcome gets one.
    UpdaterConfig::instance().checkVersionUrl = "http://update.example/brindlewood/version/public/checkVersion.do";
    api->checkVersion();
    ASSERT_TRUE(testsupport::waitForSignal(errors, 5000));
    EXPECT_EQ(finished.count(), 0);
}

// The offered full version and patch version, either of which may be empty for no offer, and the
// expected decision.
struct DecisionCase
{
    const char *newVersion;
    const char *patchVersion;
    Controller::Decision decision;
};

TEST(UpdateDecisionTest, InstalledVersionAgainstTheOffer)
{
    using D = Controller::Decision;
    // Installed is 1.5.3. Patch 1.5.4 wins over full 1.6.0 but not over 2.0.0, and a patch equal
    // to the installed version gives UpToDate even beside 1.6.0. One malformed version spoils the
    // whole offer: "1.6" is BadData although its patch 1.5.4 is well formed.
    const DecisionCase cases[] = {
        {"", "", D::UpToDate},         {"1.6.0", "1.5.4", D::Patch},     {"2.0.0", "1.5.4", D::FullPackage},
        {"1.6.0", "", D::FullPackage}, {"1.5.3", "", D::UpToDate},       {"", "1.5.3", D::UpToDate},
        {"", "1.5.4", D::Patch},       {"1.6.0", "1.5.3", D::UpToDate},  {"1.6", "1.5.4", D::BadData},
        {"", "../../x", D::BadData},   {"../../bin/sh", "", D::BadData}, {"1..3", "", D::BadData},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.newVersion) + " / " + c.patchVersion);
        EXPECT_EQ(Controller::decide("1.5.3", 1, c.newVersion, c.patchVersion), c.decision);
    }
}

} // namespace
