/*
 * Pictures widgets as the X server shows them and writes the pictures to files. A screen shot
 * first waits for the window to be exposed and lets events run, then copies the widget's area from
 * the screen; a window shot grabs the window at once, so its caller does the settling. Both end in
 * the same saving step, which reports a missing picture or a failed write.
 */
#include "ScreenShot.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <link.h>

namespace testsupport {

void settleExposed(QWidget *widget, int rounds)
{
    // A widget has no window handle until its native window is made, so that is tested first. A
    // wait that runs out is not an error here; shootScreen() names the exposed state in its
    // message instead.
    waitUntil([widget] { return widget->windowHandle() && widget->windowHandle()->isExposed(); });
    for (int i = 0; i < rounds; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    keepGLDriverLoaded();
}

void keepGLDriverLoaded()
{
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *) {
            // RTLD_NOLOAD opens only what is loaded already, and RTLD_NODELETE then pins it, so
            // the handle need not be kept.
            if (info->dlpi_name && std::strstr(info->dlpi_name, "/dri/"))
                dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            // Any other value would end the walk over the loaded libraries.
            return 0;
        },
        nullptr);
}

namespace {

// Saves the picture; says on the error output why there is none.
bool savePicture(const QImage &image, const QString &file, const QString &what)
{
    if (image.isNull()) {
        std::fprintf(stderr, "the screen gave no picture of %s for %s\n", qPrintable(what), qPrintable(file));
        return false;
    }
    if (!image.save(file)) {
        std::fprintf(stderr, "the picture of %s could not be written to %s\n", qPrintable(what), qPrintable(file));
        return false;
    }
    return true;
}

} // namespace

bool shootScreen(QWidget *widget, const QString &file, int rounds)
{
    settleExposed(widget, rounds);
    const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
    // Window 0 is the whole screen, so global coordinates are needed and anything lying over the
    // widget is in the picture too.
    const QImage image = QGuiApplication::primaryScreen()
                             ->grabWindow(0, origin.x(), origin.y(), widget->width(), widget->height())
                             .toImage();
    const QString what = QStringLiteral("the %1 x %2 area at (%3, %4) (the window %5 exposed)")
                             .arg(widget->width())
                             .arg(widget->height())
                             .arg(origin.x())
                             .arg(origin.y())
                             .arg(widget->windowHandle() && widget->windowHandle()->isExposed()
                                      ? QStringLiteral("is")
                                      : QStringLiteral("is not"));
    return savePicture(image, file, what);
}

bool shootWindow(QWidget *window, const QString &file)
{
    return savePicture(window->screen()->grabWindow(window->winId()).toImage(), file, QStringLiteral("a window"));
}

QJsonObject rectJson(const QRect &rect)
{
    return QJsonObject{{"x", rect.x()}, {"y", rect.y()}, {"w", rect.width()}, {"h", rect.height()}};
}

} // namespace testsupport
