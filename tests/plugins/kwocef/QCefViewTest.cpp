// The browser layer beneath the plug-in, through a view of its own:
// answering queries by hand, "qcef:" addresses and history.
#include "BrowserEnvironment.h"

#include "QtTestHelpers.h"

#include <qcefview/QCefQuery.h>
#include <qcefview/QCefView.h>

#include <QVector>
#include <gtest/gtest.h>

namespace {

// Turns the view's virtual callbacks into containers and a counter that a test can poll. The lists
// methods and arguments run in parallel: entries at the same index belong to the same call from
// the page, so they must be filled or cleared together. A query is merely stored here; the test
// answers it itself.
class RecordingView : public QCefView
{
public:
    RecordingView()
        : QCefView(QStringLiteral("about:blank"), nullptr)
    {
    }

    QVector<QCefQuery> queries;
    QStringList qcefUrls;
    QStringList titles;
    QStringList methods;
    QVector<QVariantList> arguments;
    QVector<int> errors;
    int loadsEnded = 0;

    bool waitForMethod(const QString &method)
    {
        return testsupport::waitUntil([&] { return methods.contains(method); }, 15000);
    }
    // Finds the first call of that name, so the arguments of a repeated call stay hidden. An
    // unknown name gives an empty list, which looks the same as a call without arguments.
    QVariantList argumentsOf(const QString &method) const
    {
        const int at = methods.indexOf(method);
        return at >= 0 ? arguments.at(at) : QVariantList();
    }
    bool load(const QString &url)
    {
        // The count is taken before navigating, so an end reported while navigateToUrl is still
        // running is not missed. With one load already counted, the wait lasts until the count
        // reaches two.
        const int before = loadsEnded;
        navigateToUrl(url);
        return testsupport::waitUntil([&] { return loadsEnded > before; }, 15000);
    }

protected:
    void onQCefQueryRequest(const QCefQuery &query) override { queries << query; }
    void onQCefUrlRequest(const QString &url) override { qcefUrls << url; }
    void onTitleChange(const QString &title) override { titles << title; }
    void onInvokeMethodNotify(int, int, const QString &method, const QVariantList &args) override
    {
        methods << method;
        arguments << args;
    }
    void onLoadError(int code, const QString &, const QString &) override { errors << code; }
    void onLoadingStateChanged(bool isLoading, bool, bool) override
    {
        if (!isLoading)
            ++loadsEnded;
    }
};

class QCefViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        view.resize(400, 300);
        view.show();
        // The blank start page has to finish first, or its end could be taken for the end of the
        // page that load() opens next.
        testsupport::waitUntil([&] { return view.loadsEnded > 0; }, 15000);
    }

    static QString page(const QString &path, const QString &title, const QString &script = {})
    {
        // Both texts go in through one arg() call, which fills the places in a single pass, so a
        // "%2" inside the title is not replaced by the script.
        return BrowserEnvironment::get().addPage(
            path, QStringLiteral("<html><head><title>%1</title></head><body><script>%2</script>"
                                 "</body></html>")
                      .arg(title, script));
    }

    RecordingView view;
};

} // namespace

TEST_F(QCefViewTest, QueryAnsweredOnceWithFailureReachesOnFailure)
{
    const QString url = page("/layer/query.html", "query",
                             "QCefQuery({request: 'will fail',"
                             "  onSuccess: function (r) { QCefClient.invokeMethod('ok', r); },"
                             "  onFailure: function (c, m) { QCefClient.invokeMethod('failed', c, m); }});");
    ASSERT_TRUE(view.load(url));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !view.queries.isEmpty(); }, 15000));

    QCefQuery query = view.queries.first();
    EXPECT_EQ(query.request(), QString("will fail"));
    query.setResponseResult(false, "no such thing", 7);
    EXPECT_TRUE(view.responseQCefQuery(query));
    EXPECT_FALSE(view.responseQCefQuery(query)) << "a query is answered once";
    // A query built by hand, which the page never issued, must be refused as well.
    EXPECT_FALSE(view.responseQCefQuery(QCefQuery("never asked", 999)));

    ASSERT_TRUE(view.waitForMethod("failed"));
    EXPECT_EQ(view.argumentsOf("failed"), QVariantList({7, "no such thing"}));
    EXPECT_FALSE(view.methods.contains("ok"));
}

TEST_F(QCefViewTest, QcefAddressIsHandedToTheCallbackAndNotLoaded)
{
    const QString url = page("/layer/stay.html", "stay");
    ASSERT_TRUE(view.load(url));
    view.navigateToUrl("qcef://open/settings?x=1");
    ASSERT_TRUE(testsupport::waitUntil([&] { return !view.qcefUrls.isEmpty(); }, 15000));
    EXPECT_EQ(view.qcefUrls.first(), QString("qcef://open/settings?x=1"));
    EXPECT_TRUE(view.errors.isEmpty());
    // The script runs in whatever page is current, so getting "stay" back shows that the earlier
    // page is still there.
    EXPECT_TRUE(view.executeJavaScript_KWO("QCefClient.invokeMethod('still', document.title);"));
    ASSERT_TRUE(view.waitForMethod("still"));
    EXPECT_EQ(view.argumentsOf("still"), QVariantList({"stay"}));
}

TEST_F(QCefViewTest, HistoryGoesBackAndForward)
{
    ASSERT_TRUE(view.load(page("/layer/one.html", "one")));
    ASSERT_TRUE(view.load(page("/layer/two.html", "two")));
    EXPECT_TRUE(view.browserCanGoBack());
    EXPECT_FALSE(view.browserCanGoForward());

    // Both titles were recorded while the pages loaded. Without the clear, the two waits below
    // would succeed at once and prove nothing about the history.
    view.titles.clear();
    view.browserGoBack();
    ASSERT_TRUE(testsupport::waitUntil([&] { return view.titles.contains("one"); }, 15000));
    EXPECT_TRUE(view.browserCanGoForward());

    view.browserGoForward();
    EXPECT_TRUE(testsupport::waitUntil([&] { return view.titles.contains("two"); }, 15000));
}
