#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include "pendra/LiveMask.h"
#include "vireo/Vireo.h"

class QThread;

namespace pendra {

class HttpAPI;
class Manager3;
class Manager4;
class Tool;

// Runs one recorded lesson at a time: asks the lesson clock at once and
// then every loop tick, hands each answer to the synchroniser of the
// lesson's type, reports the lesson status, announces each new second
// played to the point replay, and shows the mask over the one player while
// it is positioned.
class Manager : public QObject
{
    Q_OBJECT

public:
    static constexpr int kLoopMs = 5000;
    static constexpr int kTimeCheckTimeoutMs = 5000;

    explicit Manager(QObject *parent = nullptr);
    // Stops the loop and the point thread; deletes the players that have no
    // parent (the caller may have placed them in its own widgets).
    ~Manager() override;

    void EnterLive();
    void LeaveLive();

    Vireo *cwPlayer() const { return m_cw_player; }
    Vireo *camPlayer() const { return m_cam_player; }
    LiveMask *liveMask() const { return m_live_mask; }
    Manager3 *manager3() const { return m_manager3; }
    Manager4 *manager4() const { return m_manager4; }
    HttpAPI *httpApi() const { return m_http; }
    QThread *pointThread() const { return m_thread; }
    bool isLooping() const { return m_loop.isActive(); }

    void setLoopInterval(int ms) { m_loop.setInterval(ms); }
    void setStepDelay(int ms);
    void setTimeCheckTimeout(int ms);

signals:
    void signal_live_room_status_changed(int status);
    void signal_filter_original_points();
    void signal_seek_pendra_msg(int pos);
    void signal_update_im(QStringList ims);
    void signal_pendra_msg(long type, QString body);

public slots:
    void onFilterOriginalPointsFinished();
    void onLivePositionChanged(qint64 position);
    void onLoopReqTimeout();
    void onSynvLiveResult(int pos);
    void onLiveMaskStatusChanged3(bool is_show, int code);
    void onLiveMaskStatusChanged4(bool is_show, int code);
    void onLiveEnd3();
    void onLiveEnd4();

private:
    void stopPlayers();
    void logPlayerState(const char *what);

    QPointer<Vireo> m_cw_player;
    QPointer<Vireo> m_cam_player;
    QPointer<LiveMask> m_live_mask;
    Manager3 *m_manager3 = nullptr;
    Manager4 *m_manager4 = nullptr;
    QThread *m_thread = nullptr;
    Tool *m_tool = nullptr;
    QTimer m_loop;
    HttpAPI *m_http = nullptr;
    qint64 m_sync_pos = -1;
    // The last second announced to the point replay in this lesson.
    int m_last_second = -1;
};

} // namespace pendra
