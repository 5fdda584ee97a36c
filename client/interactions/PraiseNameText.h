#pragma once

#include <QFont>
#include <QString>

namespace kwointeractions {

// The name as it comes when it fits in limit pixels of the font, else cut
// at the right with an ellipsis to that width.
QString elidedName(const QFont &font, const QString &name, int limit);

} // namespace kwointeractions
