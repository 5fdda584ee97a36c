// Runs the client's start-up order with a program folder below the given
// output folder and, once the login window is up, saves a picture of it as
// <output>/login-window.png. Exit code 0 when the picture was saved.
#include "mainwindow/KWOStudentEntry.h"

#include <QApplication>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    KWOStudentEntry entry;
    entry.setProgramDir(out + QStringLiteral("/install/program"));
    entry.setUserConfigDir(out + QStringLiteral("/config"));
    entry.setRenderConfigDir(out + QStringLiteral("/render"));

    int shotResult = 1;
    entry.setLoginShownHook([&](Login *) {
        QWidget *window = nullptr;
        const QList<QWidget *> windows = QApplication::topLevelWidgets();
        for (QWidget *w : windows) {
            if (w->isVisible() && (!window || w->inherits("LoginMainWindow")))
                window = w;
        }
        if (window) {
            const QString file = out + QStringLiteral("/login-window.png");
            const QPixmap shot = window->grab();
            if (!shot.isNull() && shot.save(file)) {
                std::printf("login window %dx%d saved to %s\n", shot.width(), shot.height(), qPrintable(file));
                shotResult = 0;
            }
        } else {
            std::fprintf(stderr, "no login window on screen\n");
        }
        std::fflush(stdout);
        QApplication::quit();
    });
    const int rc = entry.run(argc, argv);
    return rc != 0 ? rc : shotResult;
}
