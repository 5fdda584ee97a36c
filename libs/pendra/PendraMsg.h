#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace pendra {

// One kept classroom message of a recording.
struct PendraMsg
{
    int second = 0;  // the point's second on the recording
    qint64 time = 0; // the point's time
    int code = 0;    // the classroom code inside the point's body
    QString content; // the point's whole content, code and "|" included
};

using PendraMsgList = QList<PendraMsg>;
// Chat contents by second, in point order.
using ImsBySecond = QMap<int, QStringList>;

} // namespace pendra
