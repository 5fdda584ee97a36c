// The client's start-up with a user who, once the course list is on screen,
// waits a moment and then opens the first past lesson's replay ("replay")
// or the running lesson ("lesson") of the demo, run by ./run.sh in place of
// KWOStudent. It prints one line of figures and ends the program:
//   figures home_block_ms=.. home_cpu_ms=.. click_to_shown_ms=..
//           shown_cpu_ms=.. room_block_ms=.. room_cpu_ms=..
// home_*: the GUI thread's longest block and processor time from the course
// list on screen to the click; click_to_shown_ms: from the click to the room
// window's first expose; shown_cpu_ms: the GUI thread's processor time over
// that; room_*: the longest block and processor time from the click to
// kSettleMs after the window was shown (the room's pages load meanwhile).
//
//   room_entry_driver replay|lesson <ms between the list and the click>
#include "GuiThreadProbe.h"

#include "home/CourseCardItem.h"
#include "course/LessonWidget.h"
#include "course/StudentListItem.h"
#include "course/StudentSelectListWidget.h"
#include "livingroom/LivingRoom.h"
#include "mainwindow/KWOStudentEntry.h"
#include "mainwindow/MainWindow.h"
#include "replayroom/ReplayRoom.h"
#include "widgets/AListWidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QWindow>
#include <QtTest/QTest>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

constexpr int kSettleMs = 3000;
constexpr int kGiveUpMs = 120000;

void failWith(const char *message)
{
    std::fprintf(stderr, "room_entry_driver: %s\n", message);
    std::fflush(stderr);
    QCoreApplication::exit(3);
}

QWidget *loginWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->findChild<QLineEdit *>(QStringLiteral("le_phone_umber")))
            return w;
    }
    return nullptr;
}

// Watches one user's way from the login to the room window.
class Walk : public QObject
{
public:
    Walk(bool replay, int thinkMs)
        : m_replay(replay)
        , m_thinkMs(thinkMs)
    {
        m_clock.start();
        connect(&m_watch, &QTimer::timeout, this, [this] { step(); });
        qApp->installEventFilter(this);
    }

    MainWindow *mainWindow = nullptr;

    void login()
    {
        QWidget *window = loginWindow();
        if (!window)
            return failWith("no login window on screen");
        auto *phone = window->findChild<QLineEdit *>(QStringLiteral("le_phone_umber"));
        auto *secret = window->findChild<QLineEdit *>(QStringLiteral("le_password_or_captcha"));
        if (secret->echoMode() != QLineEdit::Password)
            QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("btn_switch_password_or_captcha_load")),
                              Qt::LeftButton);
        QTest::keyClicks(phone, QStringLiteral("13800000000"));
        QTest::keyClicks(secret, QStringLiteral("Demo1234"));
        QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("btn_login")), Qt::LeftButton);
        m_watch.start(20);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_stage == Stage::Clicked && event->type() == QEvent::Expose) {
            QWidget *room = m_replay ? static_cast<QWidget *>(mainWindow->replayRoom())
                                     : static_cast<QWidget *>(mainWindow->livingRoom());
            if (room && room->windowHandle() == watched && room->windowHandle()->isExposed()) {
                m_shownMs = m_sinceClick.nsecsElapsed() / 1e6;
                m_shownCpuMs = m_probe.cpuMs();
                m_stage = Stage::Shown;
                QTimer::singleShot(kSettleMs, this, [this] { report(); });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    enum class Stage { LoggingIn, Home, CourseOpened, Clicked, Shown };

    void step()
    {
        if (m_clock.elapsed() > kGiveUpMs) {
            m_watch.stop();
            return failWith("the room window did not show in time");
        }
        if (!mainWindow)
            return;
        if (m_stage == Stage::LoggingIn) {
            StudentSelectListWidget *students = mainWindow->studentListWidget();
            if (!m_picked && students->isVisible() && students->list()->count() > 0) {
                m_picked = true;
                QTest::mouseClick(students->row(0), Qt::LeftButton);
                return;
            }
            if (m_picked && mainWindow->isVisible() && !mainWindow->courseMap().isEmpty() && mainWindow->isRequestIdle()
                && mainWindow->courseStack()->currentIndex() == 0) {
                m_stage = Stage::Home;
                m_homeSince.start();
                m_probe.start();
            }
            return;
        }
        if (m_stage == Stage::Home && m_homeSince.elapsed() >= m_thinkMs) {
            if (!m_replay)
                return clickLesson();
            CourseCardItem *math = nullptr;
            for (CourseCardItem *card : mainWindow->findChildren<CourseCardItem *>()) {
                if (card->isVisible() && card->courseId() == QLatin1String("9001"))
                    math = card;
            }
            if (!math)
                return failWith("no math course on the course list");
            QTest::mouseClick(math, Qt::LeftButton, {}, QPoint(20, 20));
            m_stage = Stage::CourseOpened;
            return;
        }
        if (m_stage == Stage::CourseOpened) {
            LessonWidget *lessons = mainWindow->lessonWidget();
            if (!lessons || !lessons->isVisible() || !mainWindow->isRequestIdle())
                return;
            for (QPushButton *button : lessons->findChildren<QPushButton *>()) {
                if (button->isVisible() && button->isEnabled() && button->text() == QStringLiteral("看回放"))
                    return click(button);
            }
        }
    }

    void clickLesson()
    {
        QWidget *card = mainWindow->findChild<QWidget *>(QStringLiteral("9001"));
        for (QPushButton *button :
             card ? card->findChildren<QPushButton *>(QStringLiteral("living")) : QList<QPushButton *>()) {
            if (button->isVisible())
                return click(button);
        }
        failWith("no running lesson on the course list");
    }

    void click(QPushButton *button)
    {
        m_homeBlockMs = m_probe.longestBlockMs();
        m_homeCpuMs = m_probe.cpuMs();
        m_stage = Stage::Clicked;
        m_probe.start();
        m_sinceClick.start();
        // The click's moment on the machine's monotonic clock, for a profile
        // taken beside the run (perf record -k CLOCK_MONOTONIC).
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::fprintf(stderr, "room_entry_driver: click at %ld.%06ld\n", long(now.tv_sec), now.tv_nsec / 1000);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    void report()
    {
        m_watch.stop();
        std::printf("figures home_block_ms=%lld home_cpu_ms=%.1f click_to_shown_ms=%.1f shown_cpu_ms=%.1f "
                    "room_block_ms=%lld room_cpu_ms=%.1f\n",
                    m_homeBlockMs, m_homeCpuMs, m_shownMs, m_shownCpuMs, m_probe.longestBlockMs(), m_probe.cpuMs());
        std::fflush(stdout);
        QCoreApplication::exit(0);
    }

    const bool m_replay;
    const int m_thinkMs;
    Stage m_stage = Stage::LoggingIn;
    bool m_picked = false;
    QTimer m_watch;
    QElapsedTimer m_clock;
    QElapsedTimer m_homeSince;
    QElapsedTimer m_sinceClick;
    GuiThreadProbe m_probe;
    qint64 m_homeBlockMs = 0;
    double m_homeCpuMs = 0;
    double m_shownMs = -1;
    double m_shownCpuMs = 0;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s replay|lesson <ms>\n", argv[0]);
        return 2;
    }
    const bool replay = std::string(argv[1]) == "replay";
    const int thinkMs = std::atoi(argv[2]);
    KWOStudentEntry entry;
    Walk *walk = nullptr;
    entry.setMainWindowHook([&](MainWindow *window) {
        walk = new Walk(replay, thinkMs);
        walk->setParent(qApp);
        walk->mainWindow = window;
    });
    entry.setLoginShownHook([&](Login *) { walk->login(); });
    return entry.run(argc, argv);
}
