// Goes through the demo as a new user would: types the README's login into
// the login window, picks the first student and, once the course list is on
// screen, saves a picture of the main window to the file given as the first
// argument. With a second file it then opens the running lesson from its
// course card, waits for the teacher's picture in the classroom, saves the
// classroom's picture there, and leaves through the back button and its
// confirmation. With a third file (the second may be "-" to skip the
// classroom) it opens the math course, asks for the first past lesson's
// replay, waits until the replay has played past the lesson's first vote
// (whose card must be up), pictures the screen there and leaves the replay
// the same way. The classroom must show the room layout that run.sh was
// asked for (KWO_RUN_LAYOUT). Exit code 0
// when every picture was saved (and the home window came back).
#include "home/CourseCardItem.h"
#include "lesson/KWOOpenGLWidget.h"
#include "mainwindow/KWOStudentEntry.h"
#include "course/LessonWidget.h"
#include "interactions/NormalAnswerWidget.h"
#include <playback/PlayBack.h>
#include "shell/PlayerWrapper.h"
#include "replayroom/ReplayRoom.h"
#include <ScreenShot.h>
#include "lesson/VideoUser.h"
#include "livingroom/LivingRoom.h"
#include "mainwindow/MainWindow.h"

#include <trellis/AColorRadiusButton.h>
#include "widgets/AMaskPopWidget.h"

#include "widgets/AListWidget.h"
#include "course/StudentListItem.h"
#include "course/StudentSelectListWidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QtTest/QTest>

#include <cstdio>
#include <memory>

namespace {
void failWith(const char *message, int code)
{
    std::fprintf(stderr, "%s\n", message);
    QCoreApplication::exit(code);
}

// A visible teacher tile of the classroom that has a picture.
bool teacherShown(LivingRoom *room)
{
    for (KWOOpenGLWidget *tile : room->findChildren<KWOOpenGLWidget *>()) {
        if (tile->isVisible() && tile->hasFrame())
            return true;
    }
    return false;
}

// The room layout the classroom must show: the one run.sh was asked for
// (KWO_RUN_LAYOUT), the demo's sit layout by default.
const char *expectedLayout()
{
    const QByteArray layout = qgetenv("KWO_RUN_LAYOUT");
    if (layout == "stand")
        return "NormalStandRoom";
    if (layout == "cartoon_sit")
        return "CartoonSitRoom";
    if (layout == "cartoon_stand")
        return "CartoonStandRoom";
    return "NormalSitRoom";
}

// The class name of the room layout on screen; empty when none is.
QString shownLayout(LivingRoom *room)
{
    for (QWidget *w : room->findChildren<QWidget *>()) {
        const QString name = QString::fromLatin1(w->metaObject()->className());
        if (w->isVisible()
            && (name == QLatin1String("NormalStandRoom") || name == QLatin1String("NormalSitRoom")
                || name == QLatin1String("CartoonSitRoom") || name == QLatin1String("CartoonStandRoom")))
            return name;
    }
    return {};
}

// Leaves a room window through its back button and the exit confirmation;
// false when no confirmation came up.
bool leaveRoom(QWidget *room)
{
    QMetaObject::invokeMethod(room, "slotBackClicked");
    for (AMaskPopWidget *pop : room->findChildren<AMaskPopWidget *>()) {
        if (pop->isVisible()) {
            QTest::mouseClick(pop->confirmButton(), Qt::LeftButton, {}, QPoint(10, 10));
            return true;
        }
    }
    return false;
}

// Opens the math course from its card and asks for the replay of its first
// past lesson; once the replay has played past the first vote, pictures the
// screen into file, then leaves the replay; quits with *result 0 once the
// home window is back.
void visitReplay(MainWindow *mainWindow, const QString &file, int *result)
{
    CourseCardItem *math = nullptr;
    for (CourseCardItem *card : mainWindow->findChildren<CourseCardItem *>()) {
        if (card->isVisible() && card->courseId() == QLatin1String("9001"))
            math = card;
    }
    if (!math)
        return failWith("no math course on the course list", 9);
    std::printf("opening the math course\n");
    std::fflush(stdout);
    QTest::mouseClick(math, Qt::LeftButton, {}, QPoint(20, 20));

    auto *watch = new QTimer(qApp);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    auto stage = std::make_shared<int>(0);
    QObject::connect(watch, &QTimer::timeout, [=]() {
        if (clock->elapsed() > 120000) {
            watch->stop();
            static const char *const what[] = {"the lesson page did not show a replay", "the replay did not play",
                                               "the home window did not come back"};
            return failWith(what[*stage], 10);
        }
        ReplayRoom *room = mainWindow->replayRoom();
        if (*stage == 0) {
            LessonWidget *lessons = mainWindow->lessonWidget();
            if (!lessons || !lessons->isVisible() || !mainWindow->isRequestIdle())
                return;
            QPushButton *replay = nullptr;
            for (QPushButton *button : lessons->findChildren<QPushButton *>()) {
                if (button->isVisible() && button->isEnabled() && button->text() == QStringLiteral("看回放")) {
                    replay = button;
                    break;
                }
            }
            if (!replay)
                return;
            std::printf("asking for the first past lesson's replay\n");
            std::fflush(stdout);
            QTest::mouseClick(replay, Qt::LeftButton);
            *stage = 1;
            return;
        }
        PlayBack *player = PlayerWrapper::instance()->getPlayBack();
        if (*stage == 1) {
            // The lesson's first vote comes at 8 s.
            if (!room || !room->isVisible() || !player->isPlaying() || player->positionMs() < 10000)
                return;
            bool voteShown = false;
            for (NormalAnswerWidget *card : room->findChildren<NormalAnswerWidget *>())
                voteShown = voteShown || card->isVisible();
            if (!testsupport::shootScreen(room, file)) {
                watch->stop();
                return failWith("the replay's picture was not saved", 11);
            }
            std::printf("replay at %lld ms (vote card %s) saved to %s\n", static_cast<long long>(player->positionMs()),
                        voteShown ? "shown" : "not shown", qPrintable(file));
            std::fflush(stdout);
            if (!voteShown) {
                watch->stop();
                return failWith("the lesson's vote did not come up in the replay", 14);
            }
            if (!leaveRoom(room)) {
                watch->stop();
                return failWith("no exit confirmation in the replay", 12);
            }
            *stage = 2;
            return;
        }
        if (!mainWindow->isVisible() || (room && room->isVisible()))
            return;
        watch->stop();
        std::printf("left the replay (player %s), home window back\n", player->isStarted() ? "still on" : "stopped");
        std::fflush(stdout);
        if (player->isStarted())
            return failWith("the replay still plays after leaving", 13);
        *result = 0;
        QCoreApplication::quit();
    });
    watch->start(100);
}

// Opens the running lesson from its course card, pictures the classroom once
// the teacher is on it, then leaves it; quits with *result 0 once the home
// window is back, or goes on to the replay when next is given.
void visitLesson(MainWindow *mainWindow, const QString &file, int *result)
{
    // The first course's card (the second one holds the group lesson).
    QPushButton *live = nullptr;
    QWidget *card = mainWindow->findChild<QWidget *>(QStringLiteral("9001"));
    for (QPushButton *button :
         card ? card->findChildren<QPushButton *>(QStringLiteral("living")) : QList<QPushButton *>()) {
        if (button->isVisible())
            live = button;
    }
    if (!live)
        return failWith("no running lesson on the course list", 5);
    std::printf("opening the running lesson\n");
    std::fflush(stdout);
    QTest::mouseClick(live, Qt::LeftButton);

    auto *watch = new QTimer(qApp);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    auto stage = std::make_shared<int>(0);
    auto since = std::make_shared<qint64>(-1);
    QObject::connect(watch, &QTimer::timeout, [=]() {
        if (clock->elapsed() > 90000) {
            watch->stop();
            return failWith(
                *stage == 0 ? "the teacher did not show up in the classroom" : "the home window did not come back", 6);
        }
        LivingRoom *room = mainWindow->livingRoom();
        if (*stage == 0) {
            if (!room || !room->isVisible() || !teacherShown(room))
                return;
            if (*since < 0)
                *since = clock->elapsed();
            if (clock->elapsed() - *since < 1500)
                return;
            const QPixmap shot = room->grab();
            if (shot.isNull() || !shot.save(file)) {
                watch->stop();
                return failWith("the classroom's picture was not saved", 7);
            }
            std::printf("classroom with the teacher %dx%d saved to %s\n", shot.width(), shot.height(),
                        qPrintable(file));
            const QString layout = shownLayout(room);
            std::printf("room layout on screen: %s\n", qPrintable(layout));
            std::fflush(stdout);
            if (layout != QLatin1String(expectedLayout())) {
                watch->stop();
                std::fprintf(stderr, "expected the layout %s\n", expectedLayout());
                return failWith("the classroom shows another room layout", 15);
            }
            if (leaveRoom(room))
                *stage = 1;
            if (*stage != 1) {
                watch->stop();
                return failWith("no exit confirmation in the classroom", 8);
            }
            return;
        }
        if (!mainWindow->isVisible() || (room && room->isVisible()))
            return;
        watch->stop();
        std::printf("left the lesson, home window back\n");
        std::fflush(stdout);
        *result = 0;
        QCoreApplication::quit();
    });
    watch->start(100);
}

QWidget *loginWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->findChild<QLineEdit *>(QStringLiteral("le_phone_umber")))
            return w;
    }
    return nullptr;
}
} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <picture file>\n", argv[0]);
        return 2;
    }
    const QString shotFile = QString::fromLocal8Bit(argv[1]);
    QString classroomFile = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (classroomFile == QLatin1String("-"))
        classroomFile.clear();
    const QString replayFile = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    KWOStudentEntry entry;
    MainWindow *mainWindow = nullptr;
    int result = 1;
    entry.setMainWindowHook([&](MainWindow *window) { mainWindow = window; });
    entry.setLoginShownHook([&](Login *) {
        QWidget *login = loginWindow();
        if (!login) {
            std::fprintf(stderr, "no login window on screen\n");
            QCoreApplication::exit(3);
            return;
        }
        std::printf("login window up\n");
        std::fflush(stdout);
        auto *phone = login->findChild<QLineEdit *>(QStringLiteral("le_phone_umber"));
        auto *secret = login->findChild<QLineEdit *>(QStringLiteral("le_password_or_captcha"));
        if (secret->echoMode() != QLineEdit::Password)
            QTest::mouseClick(login->findChild<QPushButton *>(QStringLiteral("btn_switch_password_or_captcha_load")),
                              Qt::LeftButton);
        QTest::keyClicks(phone, QStringLiteral("13800000000"));
        QTest::keyClicks(secret, QStringLiteral("Demo1234"));
        QTest::mouseClick(login->findChild<QPushButton *>(QStringLiteral("btn_login")), Qt::LeftButton);

        // Then watch the screens as they come.
        auto *watch = new QTimer(qApp);
        auto *clock = new QElapsedTimer;
        clock->start();
        auto picked = std::make_shared<bool>(false);
        auto listSince = std::make_shared<qint64>(-1);
        QObject::connect(watch, &QTimer::timeout, [&, watch, clock, picked, listSince]() {
            if (clock->elapsed() > 60000) {
                std::fprintf(stderr, "the course list did not show up\n");
                watch->stop();
                QCoreApplication::exit(4);
                return;
            }
            if (!mainWindow)
                return;
            StudentSelectListWidget *students = mainWindow->studentListWidget();
            if (!*picked && students->isVisible() && students->list()->count() > 0) {
                *picked = true;
                std::printf("student list up with %d students\n", students->list()->count());
                std::fflush(stdout);
                QTest::mouseClick(students->row(0), Qt::LeftButton);
                return;
            }
            const bool listShown = *picked && mainWindow->isVisible() && !mainWindow->courseMap().isEmpty()
                                   && mainWindow->isRequestIdle() && mainWindow->courseStack()->currentIndex() == 0;
            if (!listShown)
                return;
            // A moment for the pictures that are still on their way.
            if (*listSince < 0)
                *listSince = clock->elapsed();
            if (clock->elapsed() - *listSince < 1500)
                return;
            watch->stop();
            const QPixmap shot = mainWindow->grab();
            const bool saved = !shot.isNull() && shot.save(shotFile);
            if (saved)
                std::printf("course list %dx%d saved to %s\n", shot.width(), shot.height(), qPrintable(shotFile));
            std::fflush(stdout);
            if (!saved || (classroomFile.isEmpty() && replayFile.isEmpty())) {
                result = saved ? 0 : 1;
                QCoreApplication::quit();
                return;
            }
            if (classroomFile.isEmpty())
                visitReplay(mainWindow, replayFile, &result);
            else
                visitLesson(mainWindow, classroomFile, &result);
        });
        watch->start(100);
    });
    const int rc = entry.run(argc, argv);
    return rc != 0 ? rc : result;
}
