#pragma once

#include <QString>
#include <QStringList>

namespace calyx {

// Writes one log line for a bridge call: "CSDKManager::<name>" and its
// arguments, secrets masked. Texts a user typed are never passed here.
void logCall(const char *name, const QStringList &args = QStringList());

} // namespace calyx
