// The browser engine warmed up behind the home screen, against the replay
// road: the replay opens on the warm engine, or on one that starts with its
// pages when it is asked for before the warm-up ended, and the window closed
// at each step of the warm-up leaves nothing running. Each case runs in a
// process of its own, so that each sees the process's first engine.
#include "ReplayEntryFixture.h"

#include "LogCapture.h"
#include "QtTestHelpers.h"

#include "interactions/InteractQuestionWidget.h"
#include "mainwindow/KWOCefWarmUp.h"
#include "mainwindow/MainWindow.h"
#include "replayroom/ReplayRoom.h"

#include "kwocef/IKWOCef.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QSignalSpy>

using testsupport::qstr;
using testsupport::waitUntil;

namespace {

// The thread of this process with that id (gettid) is still there.
bool threadRuns(long id)
{
    return id != 0 && QDir(QStringLiteral("/proc/self/task/%1").arg(id)).exists();
}

// The thread that was joined is gone: the join returns once the thread's
// exit has woken it, a moment before the system drops the thread's entry,
// so the entry is given that moment.
bool joinedThreadGone(long id)
{
    return waitUntil([&] { return !threadRuns(id); }, 100);
}

// The room's exercise page loads a page of the school: its view works.
void expectWorkingPage(ReplayRoom *room, const std::string &schoolUrl)
{
    IKWOCef *view = room->questionWidget()->view();
    ASSERT_NE(view, nullptr);
    QSignalSpy loaded(view->getObject(), SIGNAL(signalLoadEnd(int)));
    view->navigateToUrl(qstr(schoolUrl + "ping"));
    EXPECT_TRUE(waitUntil([&] { return loaded.count() > 0; }, 30000));
}

} // namespace

class WebWarmUpTest : public ReplayEntryFixture
{
};

// Once the home screen is up the browser engine warms up behind it: the
// plug-in opens on a thread of its own, which ends, and the first replay
// takes the engine as it is.
TEST_F(WebWarmUpTest, TheReplayOpensOnTheEngineWarmedInTheBackground)
{
    window->setWarmUpWebPagesOnHome(true);
    window->getAllCourseData();
    ASSERT_TRUE(waitUntil([&] { return window->webWarmUp() != nullptr; }, 20000));
    KWOCefWarmUp *warmUp = window->webWarmUp();
    ASSERT_TRUE(waitUntil([&] { return warmUp->isWarm(); }, 60000));
    EXPECT_TRUE(window->hasCefManager());
    // The worker ends once the library is open (just after it said so).
    const long worker = warmUp->workerThreadId();
    EXPECT_NE(worker, 0);
    EXPECT_TRUE(waitUntil([&] { return !threadRuns(worker); }, 5000));

    askReplay();
    ASSERT_TRUE(waitUntil([&] { return inReplay(); }, 30000));
    expectWorkingPage(window->replayRoom(), harness().sim().baseUrl());
    leaveReplay();
}

// A replay asked for while the plug-in still opens waits for it and makes
// its pages on an engine that starts with them; the warm-up's own step
// then changes nothing.
TEST_F(WebWarmUpTest, AReplayOpenedBeforeTheWarmUpEndedStillHasItsPages)
{
    window->warmUpWebPages();
    ASSERT_NE(window->webWarmUp(), nullptr);
    EXPECT_FALSE(window->hasCefManager());
    askReplay();
    ASSERT_TRUE(waitUntil([&] { return inReplay(); }, 60000));
    EXPECT_TRUE(window->hasCefManager());
    expectWorkingPage(window->replayRoom(), harness().sim().baseUrl());
    EXPECT_TRUE(waitUntil([&] { return window->webWarmUp()->isWarm(); }, 30000));
    leaveReplay();
}

// The client closed while the warm-up runs: at each of its steps the window
// goes without a crash, and no thread of the warm-up is left.
TEST_F(WebWarmUpTest, ClosingDuringTheWarmUpLeavesNothingRunning)
{
    window->warmUpWebPages();
    QPointer<KWOCefWarmUp> warmUp = window->webWarmUp();
    ASSERT_TRUE(warmUp);
    // The second step (the engine's start) is queued once the library is in.
    QSignalSpy opened(warmUp.data(), &KWOCefWarmUp::libraryOpened);
    ASSERT_TRUE(testsupport::waitForSignal(opened, 60000));
    const long worker = warmUp->workerThreadId();
    EXPECT_NE(worker, 0);
    window.reset();
    EXPECT_FALSE(warmUp);
    EXPECT_TRUE(joinedThreadGone(worker));
    testsupport::processEventsFor(300);
}

// Ended while its worker still opens the library, the warm-up waits for
// the worker: its thread is gone. (The worker is known by its thread id:
// threads that the library starts from it take its name and live on, and
// the rest of the client starts and ends others meanwhile.)
TEST_F(WebWarmUpTest, ClosingWhileThePlugInOpensLeavesNothingRunning)
{
    testsupport::LogCapture log;
    long worker = 0;
    {
        KWOCefWarmUp warmUp(QCoreApplication::applicationDirPath());
        warmUp.start();
        // It tells its id first, then opens the library (50 ms to a second).
        ASSERT_TRUE(waitUntil([&] { return (worker = warmUp.workerThreadId()) != 0; }, 5000));
    }
    // The worker's last word, that the library opened or did not, was said
    // before the warm-up was gone.
    EXPECT_TRUE(log.has("browser plug-in opened in") || log.has("browser plug-in did not open after"))
        << log.text().toStdString();
    EXPECT_TRUE(joinedThreadGone(worker));
    window.reset();
    testsupport::processEventsFor(300);
}

// With the web pages off nothing warms up.
TEST_F(WebWarmUpTest, WithWebPagesOffNothingWarmsUp)
{
    qputenv(MainWindow::kWebPagesSetting, "off");
    window->warmUpWebPages();
    qunsetenv(MainWindow::kWebPagesSetting);
    EXPECT_EQ(window->webWarmUp(), nullptr);
    EXPECT_FALSE(window->hasCefManager());
}
