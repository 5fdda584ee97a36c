#include "qcefview/CefBridge.h"

namespace qcefview {

void CefBridge::invokeMethod(const QString &method, const QVariantList &arguments)
{
    emit invokeMethodRequested(method, arguments);
}

void CefBridge::query(const QString &request, double queryId)
{
    // Ids are counted by the page script from 1; anything else is not ours.
    if (queryId < 1 || queryId > 9007199254740991.0 || qint64(queryId) != queryId)
        return;
    emit queryRequested(request, qint64(queryId));
}

} // namespace qcefview
