// Goes through the demo as a new user would: types the README's login into
// the login window, picks the first student and, once the course list is on
// screen, saves a picture of the main window to the file given as the first
// argument. Exit code 0 when the picture was saved.
#include <KWOStudentEntry.h>
#include <MainWindow.h>

#include <AListWidget.h>
#include <StudentListItem.h>
#include <StudentSelectListWidget.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QtTest/QTest>

#include <cstdio>

namespace {
// Walks the visible top-level widgets and returns the one that contains a line edit with the
// object name le_phone_umber, so the login is recognised by its content and not by its class. The
// result is nullptr when there is no such window, and the caller has to check for that.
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
    KWOStudentEntry entry;
    // Stays null until the main window hook runs. The timer callback below checks it on each tick.
    MainWindow *mainWindow = nullptr;
    // Starts as a failure and becomes 0 only after the picture was saved, so an early end of the
    // event loop does not count as success.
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
        // The same field takes a password or a captcha. If it is not masked, the switch button is
        // clicked first so that the text goes in as a password.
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
        // Shared pointers, because the hook returns before the first timeout and the callback
        // keeps these two values between ticks.
        auto picked = std::make_shared<bool>(false);
        auto listSince = std::make_shared<qint64>(-1);
        // Each tick takes at most one step: pick the student, wait for the course list, let it
        // settle, then save the picture.
        QObject::connect(watch, &QTimer::timeout, [&, watch, clock, picked, listSince]() {
            // The 60 seconds run from the login click and cover all the steps together.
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
            // listSince is -1 until the list is first seen. If that happens at 4200 ms, the
            // picture is taken on the first tick from 5700 ms on.
            if (clock->elapsed() - *listSince < 1500)
                return;
            watch->stop();
            const QPixmap shot = mainWindow->grab();
            if (!shot.isNull() && shot.save(shotFile)) {
                std::printf("course list %dx%d saved to %s\n", shot.width(), shot.height(), qPrintable(shotFile));
                result = 0;
            }
            std::fflush(stdout);
            QCoreApplication::quit();
        });
        watch->start(100);
    });
    const int rc = entry.run(argc, argv);
    // Leaving through quit() gives 0 whether or not saving worked, so result then decides the exit
    // code. A nonzero code from run comes first.
    return rc != 0 ? rc : result;
}
