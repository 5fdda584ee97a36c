#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

// One recorded lesson as the client hands it to Pendra.
struct PendraParam
{
    int type = 0; // 3: courseware and camera players; 4: one player; others start nothing
    int live_type = 0;
    QString cw_url;        // courseware medium; the only medium with type 4
    QString cam_url;       // camera medium (type 3)
    qint64 start_time = 0; // ms on the points' clock at which the recording begins
    qint64 end_time = 0;
    qint64 lessonStartTime = 0; // sent unchanged with every time check
    qint64 lessonEndTime = 0;
    QString course_id;
    QString diy_lesson_id;
    QString user_id;
    QString qvz_student_id;
};

// One timed point of the recording: "<code>|<json>" at a time in ms on the
// clock of PendraParam::start_time.
struct PendraPoint
{
    qint64 time = 0;
    QString content;
};

Q_DECLARE_METATYPE(PendraParam)
Q_DECLARE_METATYPE(PendraPoint)
