#pragma once

#include <QString>

namespace dotbook {

// One dot of the normal channel.
struct DotRecord
{
    QString aad;      // dot id
    quint32 time = 0; // seconds since the epoch (UTC) when it was added
    qint32 role = 1;
    QString class_id;
    QString pp1;     // the dot's data text
    qint32 type = 2; // 1 page/performance, 2 click and anything else
};

} // namespace dotbook
