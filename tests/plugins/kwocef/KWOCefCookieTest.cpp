// Settings made through the plug-in object reach the pages: cookies and the
// user agent arrive at the local school server.
#include "ViewFixture.h"

#include "QtTestHelpers.h"

#include <QJsonArray>
#include <QJsonObject>

using CookieTest = ViewFixture;

namespace {

QJsonObject lastRequest(const std::string &path)
{
    const QJsonArray requests = testsupport::jsonArray(BrowserEnvironment::get().sim().requests(path));
    return requests.isEmpty() ? QJsonObject() : requests.last().toObject();
}

} // namespace

TEST_F(CookieTest, CookiesSetThroughTheManagerReachThePage)
{
    const QString site = env().url("/");
    env().manager().setCookie("token", "tk-123", site);
    env().manager().setCookie("ptkwozxswinUserId", "4242", site);
    // Not a site: refused, nothing set.
    env().manager().setCookie("stray", "value", "not a url");

    const QString url = env().addPage("/cookies/page.html", "<title>cookies</title>");
    ASSERT_TRUE(probe->load(url));
    ASSERT_TRUE(probe->waitForTitle("cookies"));

    const QJsonObject headers = lastRequest("/cookies/page.html").value("headers").toObject();
    const QString cookie = headers.value("cookie").toString();
    EXPECT_TRUE(cookie.contains("token=tk-123")) << qPrintable(cookie);
    EXPECT_TRUE(cookie.contains("ptkwozxswinUserId=4242")) << qPrintable(cookie);
    EXPECT_FALSE(cookie.contains("stray")) << qPrintable(cookie);

    const QString agent = headers.value("user-agent").toString();
    EXPECT_TRUE(agent.endsWith(BrowserEnvironment::kUserAgentSuffix)) << qPrintable(agent);

    // Cookie values are secrets: the log names the refused cookie only.
    const std::string log = testsupport::readFile(env().logPath().toStdString());
    EXPECT_EQ(log.find("tk-123"), std::string::npos);
}
