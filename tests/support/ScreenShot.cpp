#include "ScreenShot.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <cstring>
#include <dlfcn.h>
#include <link.h>

namespace testsupport {

void processEventsFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

void settleExposed(QWidget *widget, int rounds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 10000 && !(widget->windowHandle() && widget->windowHandle()->isExposed()))
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    for (int i = 0; i < rounds; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    keepGLDriverLoaded();
}

void keepGLDriverLoaded()
{
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "/dri/"))
                dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

bool shootScreen(QWidget *widget, const QString &file, int rounds)
{
    settleExposed(widget, rounds);
    const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
    const QImage image = QGuiApplication::primaryScreen()
                             ->grabWindow(0, origin.x(), origin.y(), widget->width(), widget->height())
                             .toImage();
    return !image.isNull() && image.save(file);
}

bool shootWindow(QWidget *window, const QString &file)
{
    const QPixmap picture = window->screen()->grabWindow(window->winId());
    return !picture.isNull() && picture.save(file);
}

QJsonObject rectJson(const QRect &rect)
{
    return QJsonObject{{"x", rect.x()}, {"y", rect.y()}, {"w", rect.width()}, {"h", rect.height()}};
}

} // namespace testsupport
