#pragma once

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QString>

#include "pendra/Synchroniser.h"

namespace pendra {

// Keeps the one player of a one-player lesson in step with the lesson clock.
class Manager4 : public Synchroniser
{
    Q_OBJECT

public:
    explicit Manager4(QObject *parent = nullptr);

    void Reset();
    void SetPlayer(Vireo *player);
    void EnterLive(const QString &url);
    void LeaveLive();
    void SyncLive(int pos);
    qint64 LiveLength() const { return m_length; }

public slots:
    void onMediaStatusChanged(KWOMediaStatus status);
    void onPlay();
    void onResume();

private:
    QPointer<Vireo> m_player;
    QString m_url;
    qint64 m_length = 0;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace pendra
