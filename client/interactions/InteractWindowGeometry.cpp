#include "interactions/InteractWindowGeometry.h"

#include "common/AppPropertyKeys.h"

#include <QCoreApplication>
#include <QVariant>
#include <QWidget>

double InteractWindowGeometry::scaleFactor()
{
    bool ok = false;
    const double scale = qApp ? qApp->property(kwo::appkey::ScaleFactor).toDouble(&ok) : 0.0;
    // A window of no size would hide the page for good.
    if (!ok || scale <= 0.0)
        return 1.0;
    // The browser view is scaled with the rest of the program by the factor
    // Qt was started with: only what goes beyond it is applied here.
    bool started = false;
    const double qtScale = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&started);
    return started && qtScale > 0.0 ? scale / qtScale : scale;
}

QRect InteractWindowGeometry::forContainer(const QSize &containerSize)
{
    const double scale = scaleFactor();
    return QRect(0, 0, int(containerSize.width() * scale), int(containerSize.height() * scale));
}

void InteractWindowGeometry::apply(QWidget *window, const QWidget *container)
{
    if (window && container)
        window->setGeometry(forContainer(container->size()));
}
