// Local folders mapped into a view's address space, and the addresses a
// view refuses to load.
#include "ViewFixture.h"

#include "QtTestHelpers.h"
#include "TempDir.h"

namespace {

const char *kLocalPage =
    "<!DOCTYPE html><html><head><title>local page</title>"
    "<script src=\"local.js\"></script></head><body></body></html>";
const char *kLocalScript = "document.title = 'local page with script';";

} // namespace

class PreloadTest : public ViewFixture
{
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        web.write("web/page.html", kLocalPage);
        web.write("web/local.js", kLocalScript);
        web.write("outside/secret.html", "<title>secret</title>");
        folder = QString::fromStdString(web.file("web"));
    }

    int requestsFor(const QString &path) const
    {
        return testsupport::jsonArray(env().sim().requests(path.toStdString())).size();
    }

    testsupport::TempDir web;
    QString folder;
};

TEST_F(PreloadTest, FolderServesMatchingAddressesUntilRemoved)
{
    const QString path = "/vas-commonlocal-file/page.html";
    view->addPreloadDir("vas-commonlocal-file", folder, "vas-commonlocal-file");

    ASSERT_TRUE(probe->load(env().url(path)));
    ASSERT_TRUE(probe->waitForTitle("local page with script"));
    EXPECT_EQ(requestsFor(path), 0) << "the server was asked although the folder has the file";
    EXPECT_EQ(probe->loadEnds.value(probe->loadEnds.size() - 1), 200);
    bool scriptServed = false;
    for (const auto &resource : probe->resources)
        scriptServed |= resource.url.endsWith("/local.js") && resource.status == 1
                        && resource.length == qint64(strlen(kLocalScript));
    EXPECT_TRUE(scriptServed);

    view->removePreloadDir("vas-commonlocal-file");
    probe->titles.clear();
    ASSERT_TRUE(probe->load(env().url(path)));
    EXPECT_EQ(requestsFor(path), 1) << "after removal the request goes to the server";
    EXPECT_FALSE(probe->titles.contains("local page with script"));
}

TEST_F(PreloadTest, AddressWithoutLocalFileGoesToTheNetwork)
{
    const QString path = "/vas-commonlocal-file/missing.html";
    env().addPage(path, "<title>from server</title>");
    view->addPreloadDir("vas-commonlocal-file", folder, "vas-commonlocal-file");
    ASSERT_TRUE(probe->load(env().url(path)));
    EXPECT_TRUE(probe->waitForTitle("from server"));
    EXPECT_EQ(requestsFor(path), 1);
}

TEST_F(PreloadTest, SameIdentifierReplacesTheFolder)
{
    testsupport::TempDir other;
    other.write("page.html", "<title>second folder</title>");
    view->addPreloadDir("vas-commonlocal-file", folder, "gamePreload");
    view->addPreloadDir("vas-commonlocal-file", QString::fromStdString(other.path()), "gamePreload");
    ASSERT_TRUE(probe->load(env().url("/vas-commonlocal-file/page.html")));
    EXPECT_TRUE(probe->waitForTitle("second folder"));
}

TEST_F(PreloadTest, LocalPageOpensByPathOnlyInsideAMappedFolder)
{
    const QString page = folder + "/page.html";
    ASSERT_TRUE(probe->load(page));
    ASSERT_FALSE(probe->errors.isEmpty()) << "a local file outside every mapped folder was loaded";
    EXPECT_EQ(probe->errors.last().code, -20);

    // A game page: the view opens the package's index by path, the folder
    // is mapped right after (before the engine starts the load).
    view->navigateToUrl(page);
    view->addPreloadDir("http", folder, "gamePreload");
    EXPECT_TRUE(probe->waitForTitle("local page with script"));

    // "..", once resolved, leads out of the folder.
    probe->errors.clear();
    ASSERT_TRUE(probe->load(folder + "/../outside/secret.html"));
    EXPECT_FALSE(probe->titles.contains("secret"));
    ASSERT_FALSE(probe->errors.isEmpty());
}

TEST_F(PreloadTest, OtherSchemesAreRefusedWithALogLine)
{
    const QStringList refused = {"ftp://127.0.0.1/page.html",
                                 "data:text/html,<title>data page</title>",
                                 "file:///etc/hostname"};
    for (const QString &url : refused) {
        probe->errors.clear();
        view->navigateToUrl(url);
        ASSERT_TRUE(testsupport::waitUntil([&] { return !probe->errors.isEmpty(); }, 10000))
            << qPrintable(url);
        EXPECT_EQ(probe->errors.last().code, -20) << qPrintable(url);
    }
    EXPECT_FALSE(probe->titles.contains("data page"));
    const std::string log = testsupport::readFile(env().logPath().toStdString());
    EXPECT_NE(log.find("navigation refused: ftp://127.0.0.1/page.html"), std::string::npos);
}
