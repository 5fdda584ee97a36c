// The main window's boxes opened from the signals of requests ("接口错误",
// "登录失效"): each shows without an event loop of its own, so that the
// operator's signal has ended before the student answers it, and OK still
// ends the program.
#include "MainWindowFixture.h"

#include "course/StudentSelectListWidget.h"
#include <QtTestHelpers.h>

#include <QSignalSpy>
#include <QtTest/QTest>

using testsupport::waitUntil;

namespace {

const char *const kCourseListApi = "/tav/learning/studentWin/user/course/v2/all";

TEST_F(MainWindowTest, ABoxOpenedFromARequestsSignalLetsTheSignalEndBeforeItIsAnswered)
{
    struct Case
    {
        const char *name;
        const char *signal;
        const char *route;
        const char *title;
    };
    const Case cases[] = {
        {"time-out", SIGNAL(sglhttptimeout(QString)), nullptr, "接口错误"},
        {"failure", SIGNAL(sglHttpRequestError(QString, int, QString)),
         R"({"method":"POST","path":"/tav/learning/studentWin/user/course/v2/all","status":404,"json":{"success":false}})",
         "接口错误"},
        {"session ended elsewhere", SIGNAL(sglHttpRequestFinish(QString, QJsonObject, QString)),
         R"({"method":"POST","path":"/tav/learning/studentWin/user/course/v2/all","json":{"success":false,"errorCode":"1003"}})",
         "登录失效"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(sim->resetRoutes());
        if (c.route)
            ASSERT_TRUE(sim->addRoute(c.route));
        QObject *operatorObject = center->http.getObject();
        // Connected after the window: it hears the signal only once the
        // window's slot has returned.
        QSignalSpy ended(operatorObject, c.signal);
        int endedWhenShown = -1;
        QString title;
        answerNextBox(nullptr, &title, [&] { endedWhenShown = ended.size(); });
        EXPECT_EQ(runMainLoop([&] {
                      if (!c.route) {
                          // The operator's own signal, as its timer sends it
                          // for a home request.
                          QMetaObject::invokeMethod(operatorObject, "sglhttptimeout", Qt::DirectConnection,
                                                    Q_ARG(QString, QString::fromLatin1(kCourseListApi).mid(1)));
                          return;
                      }
                      login();
                      waitUntil([&] { return window->studentListWidget()->isVisible(); });
                      QTest::mouseClick(window->studentListWidget()->row(0), Qt::LeftButton);
                  }),
                  0);
        EXPECT_EQ(title, QString::fromUtf8(c.title));
        EXPECT_GE(endedWhenShown, 1) << "the box held the signal that opened it";
        closeWindow();
        openWindow();
    }
}

} // namespace
