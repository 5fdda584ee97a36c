#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

// One recorded classroom message of a lesson: its time (milliseconds since
// the epoch) and its text ("<code>|<json>").
struct PlayBackPoint
{
    qint64 time = 0;
    QString content;
};

Q_DECLARE_METATYPE(PlayBackPoint)
