#include "InteractWindowGeometry.h"

#include <QCoreApplication>
#include <QVariant>
#include <QWidget>

double InteractWindowGeometry::scaleFactor()
{
    bool ok = false;
    const double scale = qApp ? qApp->property("scaleFactor").toDouble(&ok) : 0.0;
    // A window of no size would hide the page for good.
    return ok && scale > 0.0 ? scale : 1.0;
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
