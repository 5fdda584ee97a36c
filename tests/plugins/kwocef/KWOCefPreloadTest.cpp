// Local folders mapped into a view's address space, and the addresses a
// view refuses to load.
#include "ViewFixture.h"

#include "QtTestHelpers.h"
#include "TempDir.h"

namespace {

// The static title differs from the one local.js sets, so a test waiting for "local page with
// script" knows that the page and its script were both served.
const char *kLocalPage = "<!DOCTYPE html><html><head><title>local page</title>"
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
        // This file is a sibling of the mapped "web" folder, in reach only by climbing out of it
        // with "..".
        web.write("outside/secret.html", "<title>secret</title>");
        folder = QString::fromStdString(web.file("web"));
    }

    // Counts what the local server recorded for a path; 0 means that the address was answered
    // without the network.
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
    // One matching entry is enough, since results are combined with "or". The length must equal
    // the script's byte count, so a truncated or substituted answer does not pass.
    for (const auto &resource : probe->resources)
        scriptServed |= resource.url.endsWith("/local.js") && resource.status == 1
                        && resource.length == qint64(strlen(kLocalScript));
    EXPECT_TRUE(scriptServed);

    view->removePreloadDir("vas-commonlocal-file");
    // Titles from the first load would otherwise make the last check of this test fail.
    probe->titles.clear();
    ASSERT_TRUE(probe->load(env().url(path)));
    EXPECT_EQ(requestsFor(path), 1) << "after removal the request goes to the server";
    EXPECT_FALSE(probe->titles.contains("local page with script"));
}

TEST_F(PreloadTest, AddressWithoutLocalFileGoesToTheNetwork)
{
    const QString path = "/vas-commonlocal-file/missing.html";
    // The filter matches this address, but the folder has no missing.html. The server's page must
    // then appear, with exactly one request.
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
    // The identifier, not the filter, decides what is replaced. Both folders have a page.html, so
    // the title tells which one answered.
    view->addPreloadDir("vas-commonlocal-file", QString::fromStdString(other.path()), "gamePreload");
    ASSERT_TRUE(probe->load(env().url("/vas-commonlocal-file/page.html")));
    EXPECT_TRUE(probe->waitForTitle("second folder"));
}

TEST_F(PreloadTest, LocalPageOpensByPathOnlyInsideAMappedFolder)
{
    const QString page = folder + "/page.html";
    ASSERT_TRUE(probe->load(page));
    // load() succeeds for a refused address too, so the refusal has to be read from the recorded
    // errors.
    ASSERT_FALSE(probe->errors.isEmpty()) << "a local file outside every mapped folder was loaded";
    EXPECT_EQ(probe->errors.last().code, -20);

    // A game page: the view opens the package's index by path, the folder
    // is mapped right after (before the engine starts the load).
    view->navigateToUrl(page);
    // Nothing may wait between these two calls. probe->load() in place of navigateToUrl() would
    // wait for the load to finish, and the mapping would come too late.
    view->addPreloadDir("http", folder, "gamePreload");
    EXPECT_TRUE(probe->waitForTitle("local page with script"));

    // "..", once resolved, leads out of the folder.
    probe->errors.clear();
    // The text of this path starts with the mapped folder, but web/../outside resolves to its
    // sibling. Comparing the unresolved text would let it through.
    ASSERT_TRUE(probe->load(folder + "/../outside/secret.html"));
    EXPECT_FALSE(probe->titles.contains("secret"));
    ASSERT_FALSE(probe->errors.isEmpty());
}

TEST_F(PreloadTest, OtherSchemesAreRefusedWithALogLine)
{
    const QStringList refused = {"ftp://127.0.0.1/page.html", "data:text/html,<title>data page</title>",
                                 "file:///etc/hostname"};
    for (const QString &url : refused) {
        // Cleared for each address, so that the wait below cannot be satisfied by the error of the
        // previous one.
        probe->errors.clear();
        view->navigateToUrl(url);
        ASSERT_TRUE(testsupport::waitUntil([&] { return !probe->errors.isEmpty(); }, 10000)) << qPrintable(url);
        EXPECT_EQ(probe->errors.last().code, -20) << qPrintable(url);
    }
    EXPECT_FALSE(probe->titles.contains("data page"));
    const std::string log = testsupport::readFile(env().logPath().toStdString());
    EXPECT_NE(log.find("navigation refused: ftp://127.0.0.1/page.html"), std::string::npos);
}

// The filter looks at the address's path: a query that names it, or the name
// further down the path, serves nothing local.
TEST_F(PreloadTest, FilterMatchesThePathNotTheQuery)
{
    env().addPage("/page.html", "<title>server page</title>");
    env().addPage("/deeper/vas-commonlocal-file/page.html", "<title>deeper server page</title>");
    // The folder has a page.html of its own, so a filter that matched too widely would show the
    // local title instead of the server's.
    view->addPreloadDir("vas-commonlocal-file", folder, "vas-commonlocal-file");
    ASSERT_TRUE(probe->load(env().url("/page.html?from=vas-commonlocal-file")));
    EXPECT_TRUE(probe->waitForTitle("server page"));
    EXPECT_EQ(requestsFor("/page.html"), 1);
    ASSERT_TRUE(probe->load(env().url("/deeper/vas-commonlocal-file/page.html")));
    EXPECT_TRUE(probe->waitForTitle("deeper server page"));
    EXPECT_FALSE(probe->titles.contains("local page with script"));
}

class LocalAddressTest : public PreloadTest
{
protected:
    // Loads the mapped page in the fixture's view and returns the local
    // address its script was served from.
    QString servedScriptAddress()
    {
        view->addPreloadDir("vas-commonlocal-file", folder, "vas-commonlocal-file");
        if (!probe->load(env().url("/vas-commonlocal-file/page.html"))
            || !probe->waitForTitle("local page with script"))
            return {};
        for (const auto &resource : probe->resources) {
            if (resource.url.startsWith("kwo-local://") && resource.url.endsWith("/local.js"))
                return resource.url;
        }
        return {};
    }
};

// Another view cannot read a folder by its local address.
TEST_F(LocalAddressTest, MappedFolderServesOnlyTheViewThatMappedIt)
{
    const QString script = servedScriptAddress();
    ASSERT_FALSE(script.isEmpty());
    const QString page = script.left(script.lastIndexOf('/')) + "/page.html";

    IKWOCef *other = env().manager().getInst(QStringLiteral("about:blank"), nullptr, false);
    ASSERT_NE(other, nullptr);
    other->getWidget()->resize(320, 200);
    other->getWidget()->show();
    {
        // The inner scope ends the probe before the view it observes is released.
        ViewProbe otherProbe(other);
        otherProbe.load(page);
        ASSERT_TRUE(testsupport::waitUntil([&] { return !otherProbe.errors.isEmpty(); }, 10000));
        EXPECT_FALSE(otherProbe.titles.contains("local page with script"));
        EXPECT_TRUE(otherProbe.loadEnds.isEmpty());
    }
    env().manager().releaseIKWOCefPtr(other);

    // The view that mapped it still opens it.
    probe->titles.clear();
    ASSERT_TRUE(probe->load(page));
    EXPECT_TRUE(probe->waitForTitle("local page with script"));
}

// A page's link to a local address: its own view's folder opens (and ends
// as loaded only when the page is there); another view's folder is refused
// and reported, never shown.
TEST_F(LocalAddressTest, PageLinksToLocalAddresses)
{
    web.write("web/second.html", "<title>second local page</title>");
    const QString script = servedScriptAddress();
    ASSERT_FALSE(script.isEmpty());
    const QString second = script.left(script.lastIndexOf('/')) + "/second.html";
    env().addPage("/linker.html", "<title>linker</title>");
    // The same script runs in both views, so the different outcomes come from which view mapped
    // the folder.
    const QString jump = QStringLiteral("location.href = '%1';").arg(second);

    ASSERT_TRUE(probe->load(env().url("/linker.html")));
    ASSERT_TRUE(probe->waitForTitle("linker"));
    probe->errors.clear();
    view->executeJavaScript(jump);
    EXPECT_TRUE(probe->waitForTitle("second local page"));
    EXPECT_TRUE(probe->errors.isEmpty());

    IKWOCef *other = env().manager().getInst(QStringLiteral("about:blank"), nullptr, false);
    ASSERT_NE(other, nullptr);
    other->getWidget()->resize(320, 200);
    other->getWidget()->show();
    {
        ViewProbe otherProbe(other);
        ASSERT_TRUE(otherProbe.load(env().url("/linker.html")));
        ASSERT_TRUE(otherProbe.waitForTitle("linker"));
        // The linker page's own load has already been counted. Comparing with this number
        // afterwards shows that the refused jump added no load end.
        const int ends = otherProbe.loadEnds.size();
        other->executeJavaScript(jump);
        ASSERT_TRUE(testsupport::waitUntil([&] { return !otherProbe.errors.isEmpty(); }, 10000));
        EXPECT_EQ(otherProbe.errors.last().code, -20);
        EXPECT_FALSE(otherProbe.titles.contains("second local page"));
        EXPECT_EQ(otherProbe.loadEnds.size(), ends) << "a refused address was reported as loaded";
    }
    env().manager().releaseIKWOCefPtr(other);
}
