// The browser engine warmed up behind the home screen, against the replay
// road: the replay opens on the warm engine, or on one that starts with its
// pages when it is asked for before the warm-up ended, and the window closed
// at each step of the warm-up leaves nothing running. Each case runs in a
// process of its own, so that each sees the process's first engine.
#include "ReplayEntryFixture.h"

#include "QtTestHelpers.h"

#include "interactions/InteractQuestionWidget.h"
#include "mainwindow/KWOCefWarmUp.h"
#include "mainwindow/MainWindow.h"
#include "replayroom/ReplayRoom.h"

#include "kwocef/IKWOCef.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>

#include <algorithm>

using testsupport::qstr;
using testsupport::waitUntil;

namespace {

// The ids of this process's threads whose name is name.
QList<long> threadIdsNamed(const QString &name)
{
    QList<long> ids;
    for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (comm.open(QIODevice::ReadOnly) && QString::fromLatin1(comm.readAll()).trimmed() == name)
            ids.append(task.toLong());
    }
    return ids;
}

// The lowest id of this process's threads whose name is name, or 0.
long firstThreadNamed(const QString &name)
{
    const QList<long> ids = threadIdsNamed(name);
    return ids.isEmpty() ? 0 : *std::min_element(ids.begin(), ids.end());
}

// The threads of this process whose name is name.
int threadsNamed(const QString &name)
{
    return threadIdsNamed(name).size();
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
    EXPECT_EQ(threadsNamed(QLatin1String(KWOCefWarmUp::kThreadName)), 0);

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
    window.reset();
    EXPECT_FALSE(warmUp);
    EXPECT_EQ(threadsNamed(QLatin1String(KWOCefWarmUp::kThreadName)), 0);
    testsupport::processEventsFor(300);
}

// Ended while its worker still opens the library, the warm-up waits for
// the worker: no thread of it is left. (Its worker is known by its name: the
// library starts threads of its own that live as long as the process, and
// the rest of the client starts and ends others meanwhile.)
TEST_F(WebWarmUpTest, ClosingWhileThePlugInOpensLeavesNothingRunning)
{
    // The worker names itself first, then opens the library (a second or
    // so); threads the library starts from it take its name too and may live
    // on, so the worker is known by its thread id: the lowest of that name.
    const QString worker = QLatin1String(KWOCefWarmUp::kThreadName);
    long workerId = 0;
    {
        KWOCefWarmUp warmUp(QCoreApplication::applicationDirPath());
        QSignalSpy opened(&warmUp, &KWOCefWarmUp::libraryOpened);
        warmUp.start();
        // (A library that an earlier case of the process opened opens at
        // once: then the worker may have ended unseen.)
        ASSERT_TRUE(waitUntil([&] { return (workerId = firstThreadNamed(worker)) != 0 || !opened.isEmpty(); }, 5000));
    }
    EXPECT_FALSE(QDir(QStringLiteral("/proc/self/task/%1").arg(workerId)).exists());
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
