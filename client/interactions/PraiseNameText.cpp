/*
 * Measures a name in the given font and shortens it only when its advance is wider than the limit.
 */
#include "interactions/PraiseNameText.h"

#include <QFontMetrics>

namespace kwointeractions {

QString elidedName(const QFont &font, const QString &name, int limit)
{
    const QFontMetrics metrics(font);
    if (metrics.horizontalAdvance(name) <= limit)
        return name;
    return metrics.elidedText(name, Qt::ElideRight, limit);
}

} // namespace kwointeractions
