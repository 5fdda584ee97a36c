#pragma once

#include <QList>
#include <QMutex>
#include <QObject>

#include "pendra/PendraMsg.h"
#include "pendra/PendraParam.h"

namespace pendra {

// The process's copy of the recorded lesson: its parameters and points, and
// the messages and chat lines prepared from the points. Shared by the GUI
// thread and the point thread: every read returns a copy and every write
// swaps whole values in under one lock.
//
// Each lesson entered or left gets a new lesson number; a prepared result
// tagged with an older number is dropped, so a filter that finishes after
// its lesson was left or replaced stores nothing.
class PDRParam : public QObject
{
    Q_OBJECT

public:
    static PDRParam *getInstance();

    struct Snapshot
    {
        PendraParam param;
        QList<PendraPoint> points;
        quint64 lesson = 0;
    };

    PendraParam param() const;
    int type() const;
    QList<PendraPoint> recordedPoints() const;
    // Parameters, points and lesson number, read together.
    Snapshot snapshot() const;
    PendraMsgList pendraMsgs() const;
    ImsBySecond imsBySecond() const;

    // Overwrites every parameter and the points (an accepted lesson).
    void setLesson(const PendraParam &param, const QList<PendraPoint> &points);
    // Begins a new lesson number (the manager entering a lesson) and empties
    // the prepared collections until the new lesson's are stored.
    quint64 beginLesson();
    // Empties the points and the prepared collections, keeps the parameters
    // and ends the current lesson number.
    void clearPoints();
    // Stores a prepared result; false (nothing stored) when it belongs to a
    // lesson other than the current one.
    bool setPrepared(quint64 lesson, const PendraMsgList &msgs, const ImsBySecond &ims);

private:
    PDRParam();

    mutable QMutex m_mutex;
    PendraParam m_param;
    QList<PendraPoint> m_points;
    PendraMsgList m_msgs;
    ImsBySecond m_ims;
    quint64 m_lesson = 0;
};

} // namespace pendra
