/*
 * Looks up the named property on the application object anew at each call.
 */
#include "common/AppProperty.h"

#include <QCoreApplication>
#include <QVariant>

namespace kwo {

QString AppProperty::text(const char *name)
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app ? app->property(name).toString() : QString();
}

} // namespace kwo
