#pragma once

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QString>

#include "pendra/Synchroniser.h"

namespace pendra {

// Keeps the courseware and camera players of a two-player lesson in step
// with the lesson clock; the camera player's position is the lesson's.
class Manager3 : public Synchroniser
{
    Q_OBJECT

public:
    explicit Manager3(QObject *parent = nullptr);

    void Reset();
    void SetPlayers(Vireo *cam_player, Vireo *cw_player);
    void EnterLive(const QString &cw_url, const QString &cam_url);
    void LeaveLive();
    void SyncLive(int pos);
    // The shorter of the two media lengths.
    qint64 LiveLength() const { return qMin(m_cam_length, m_cw_length); }

public slots:
    void onCamMediaStatusChanged(KWOMediaStatus status);
    void onCwMediaStatusChanged(KWOMediaStatus status);
    void onCamPlay();
    void onCamResume();
    void onCwPlay();
    void onCwResume();

private:
    bool holdsBoth() const { return m_cam_player && m_cw_player; }
    // The steps of one player; the mask goes once the other one plays too.
    void playStep(Vireo *player, Vireo *other, int volume, int code);
    void resumeStep(Vireo *player, Vireo *other, int code);

    QPointer<Vireo> m_cam_player;
    QString m_cam_url;
    qint64 m_cam_length = 0;
    QPointer<Vireo> m_cw_player;
    QString m_cw_url;
    qint64 m_cw_length = 0;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace pendra
