#pragma once

#include <QList>
#include <QObject>
#include <QStringList>

#include "pendra/PendraParam.h"
#include "pendra/pendra_global.h"

class QWidget;

namespace pendra {
class Manager;
}

// Plays a recorded lesson as if it were live: two player widgets (or one)
// placed by the school's lesson clock, the lesson status, and the recorded
// chat lines and classroom messages of each second played.
//
// The player widgets are created without a parent for the caller to place;
// they are deleted with the Pendra object only if they have no parent then.
class PENDRA_EXPORT Pendra : public QObject
{
    Q_OBJECT

public:
    explicit Pendra(QObject *parent = nullptr);
    ~Pendra() override;

    // Starts a lesson; answered by signal_out_start_play.
    void EnterLive(PendraParam param, QList<PendraPoint> points);
    void LeaveLive();

    // The courseware player (the only one that plays with type 4), which
    // carries the loading mask; the same widget for the object's life.
    QWidget *CWPlayerObj();
    // The camera player; the same widget for the object's life.
    QWidget *CamPlayerObj();

signals:
    // 1 not started, 2 living, 3 ended.
    void signal_live_room_status_changed(int status);
    void signal_out_start_play(bool is_success);
    // The chat points of the second now being played.
    void signal_update_im(QStringList ims);
    // One classroom message of the second now being played: its inner code
    // and the point's whole content.
    void signal_pendra_msg(long type, QString body);

private:
    friend class PendraTestAccess;
    pendra::Manager *m_manager = nullptr;
};
