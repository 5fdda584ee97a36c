// Shows the courseware player with its mask on the loading-failed panel on
// the X display of $DISPLAY, and saves a picture of the screen to the file
// named by the first argument. Exit code 0 once the picture is saved.
#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>

#include "pendra/LiveMask.h"
#include "pendra/Manager.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    pendra::Manager manager;
    Vireo *player = manager.cwPlayer();
    player->setGeometry(0, 0, 640, 360);
    player->show();
    manager.liveMask()->SetStatus(2);

    // Let the window reach the screen and be painted.
    QElapsedTimer shown;
    shown.start();
    while (shown.elapsed() < 1500)
        app.processEvents(QEventLoop::AllEvents, 50);

    const QPixmap shot = app.primaryScreen()->grabWindow(0, 0, 0, 640, 360);
    return shot.save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
