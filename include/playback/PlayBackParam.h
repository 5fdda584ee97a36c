#pragma once

#include <QMetaType>
#include <QString>

// What PlayBack::StartPlay plays: the streams of one recorded lesson.
struct PlayBackParam
{
    enum Type {
        TwoStreams = 3, // courseware stream + camera stream
        OneStream = 4,  // a single stream
    };

    int type = OneStream;
    // Wall-clock time of the lesson's start and end, milliseconds since the
    // epoch; the recorded points are placed on the timeline against startTime.
    qint64 startTime = 0;
    // The courseware stream with two streams, else the only stream.
    QString firstUrl;
    // The camera stream with two streams; empty with one stream.
    QString secondUrl;
    qint64 endTime = 0;
    int reserved = 0;
};

Q_DECLARE_METATYPE(PlayBackParam)
