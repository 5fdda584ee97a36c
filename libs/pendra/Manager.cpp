/*
 * Drives one lesson from entry to exit on two players, a synchroniser per lesson type and a clock
 * request repeated by a timer. EnterLive reads the stored parameters, gives the players to the
 * matching synchroniser, asks the clock at once and starts the loop. Each answer returns through
 * onSynvLiveResult, which corrects the players and then derives the lesson status. Played
 * positions come back from the synchronisers and go out as whole seconds to a worker object on its
 * own thread. Parameters must be stored in PDRParam before EnterLive is called.
 */
#include "pendra/Manager.h"

#include <QDebug>
#include <QThread>
#include <QVBoxLayout>

#include "pendra/HttpAPI.h"
#include "pendra/LiveMask.h"
#include "pendra/Manager3.h"
#include "pendra/Manager4.h"
#include "pendra/PDRParam.h"
#include "pendra/Tool.h"
#include "vireo/Vireo.h"

namespace pendra {

Manager::Manager(QObject *parent)
    : QObject(parent)
    , m_cw_player(new Vireo)
    , m_cam_player(new Vireo)
    , m_manager3(new Manager3(this))
    , m_manager4(new Manager4(this))
    , m_thread(new QThread)
    , m_tool(new Tool)
    , m_http(new HttpAPI(this))
{
    // The mask is a child of the courseware player and dies with it, which is why it is held in a
    // QPointer and tested before each use.
    m_live_mask = new LiveMask(m_cw_player);
    auto *layout = new QVBoxLayout(m_cw_player);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_live_mask);
    m_live_mask->hide();

    m_thread->setObjectName(QStringLiteral("PendraPoints"));
    // An object with a parent cannot change threads, so the tool is made without one and is
    // deleted by hand in the destructor.
    m_tool->moveToThread(m_thread);
    m_thread->start();

    m_loop.setInterval(kLoopMs);
    m_http->setTimeout(kTimeCheckTimeoutMs);

    connect(m_manager3, &Manager3::signal_position_changed, this, &Manager::onLivePositionChanged);
    connect(m_manager3, &Manager3::signal_live_mask_status_changed, this, &Manager::onLiveMaskStatusChanged3);
    connect(m_manager3, &Manager3::signal_live_end, this, &Manager::onLiveEnd3);
    connect(m_manager4, &Manager4::signal_position_changed, this, &Manager::onLivePositionChanged);
    connect(m_manager4, &Manager4::signal_live_mask_status_changed, this, &Manager::onLiveMaskStatusChanged4);
    connect(m_manager4, &Manager4::signal_live_end, this, &Manager::onLiveEnd4);
    // The tool lives on the other thread, so signals to it are queued there and its answers are
    // queued back; neither side waits for the other.
    connect(this, &Manager::signal_filter_original_points, m_tool, &Tool::OnFilterOriginalPoints);
    connect(m_tool, &Tool::signal_filter_original_points_finished, this, &Manager::onFilterOriginalPointsFinished);
    connect(this, &Manager::signal_seek_pendra_msg, m_tool, &Tool::OnSeekPendraMsg);
    connect(m_tool, &Tool::signal_update_im, this, &Manager::signal_update_im);
    connect(m_tool, &Tool::signal_pendra_msg, this, &Manager::signal_pendra_msg);
    connect(&m_loop, &QTimer::timeout, this, &Manager::onLoopReqTimeout);
    connect(m_http, &HttpAPI::signal_api_sync_live_result, this, &Manager::onSynvLiveResult);
}

Manager::~Manager()
{
    m_loop.stop();
    // Both synchronisers let go of the players first, so no player signal or delayed step reaches
    // them during the teardown.
    m_manager3->Reset();
    m_manager4->Reset();
    m_thread->quit();
    // The tool may be deleted from this thread only once its own thread has finished, hence quit,
    // wait and then delete.
    m_thread->wait();
    delete m_tool;
    delete m_thread;
    // Players the caller placed in its widgets belong to those widgets now.
    for (const QPointer<Vireo> &player : {m_cam_player, m_cw_player}) {
        if (player && !player->parent())
            delete player.data();
    }
}

void Manager::setStepDelay(int ms)
{
    m_manager3->setStepDelay(ms);
    m_manager4->setStepDelay(ms);
}

void Manager::setTimeCheckTimeout(int ms)
{
    m_http->setTimeout(ms);
}

void Manager::stopPlayers()
{
    // A player placed in a caller's widget can be destroyed along with it, so either pointer may
    // be null here.
    if (m_cam_player)
        m_cam_player->stop();
    if (m_cw_player)
        m_cw_player->stop();
}

void Manager::logPlayerState(const char *what)
{
    qDebug() << what << "m_cw_player.sate: " << (m_cw_player ? int(m_cw_player->state()) : -1);
}

void Manager::EnterLive()
{
    // The old loop must not tick while players and parameters are being exchanged. It stays
    // stopped if the new type turns out to be unknown.
    m_loop.stop();
    stopPlayers();
    logPlayerState("Manager::EnterLive");

    // A new lesson starts afresh: its first second and first answer count,
    // whatever the last lesson ended on.
    m_sync_pos = -1;
    m_last_second = -1;
    m_http->resetLastPos();
    PDRParam *store = PDRParam::getInstance();
    // The new lesson number is taken and the old prepared data emptied before the filter signal is
    // queued, so the filter works for the lesson now being entered.
    store->beginLesson();
    emit signal_filter_original_points();

    // Both are reset, not just the one about to be used: after a change from type 3 to type 4,
    // Manager3 would otherwise stay connected to the courseware player.
    m_manager3->Reset();
    m_manager4->Reset();
    // A positioning of the last lesson will not end: its mask goes with it.
    if (m_live_mask)
        m_live_mask->hide();
    const PendraParam param = store->param();
    if (param.type == 3) {
        m_manager3->SetPlayers(m_cam_player, m_cw_player);
        m_manager3->EnterLive(param.cw_url, param.cam_url);
    } else if (param.type == 4) {
        m_manager4->SetPlayer(m_cw_player);
        m_manager4->EnterLive(param.cw_url);
    } else {
        qDebug().noquote() << QStringLiteral("param type is %1,not useful.").arg(param.type);
        return;
    }
    // The first request goes out now, since the timer's first tick comes a full interval later.
    m_http->TimeCheck();
    m_loop.start();
}

void Manager::LeaveLive()
{
    m_manager3->LeaveLive();
    m_manager4->LeaveLive();
    // Ends the lesson number as well, so a filter still running on the point thread can no longer
    // store its result.
    PDRParam::getInstance()->clearPoints();
    stopPlayers();
    logPlayerState("Manager::LeaveLive");
    m_manager3->Reset();
    m_manager4->Reset();
    m_loop.stop();
    if (m_live_mask)
        m_live_mask->hide();
}

void Manager::onLoopReqTimeout()
{
    m_http->TimeCheck();
}

void Manager::onSynvLiveResult(int pos)
{
    m_sync_pos = pos;
    const int type = PDRParam::getInstance()->type();
    qint64 length = 0;
    if (type == 3) {
        qDebug() << "SyncLive:" << pos;
        // Runs before the status is worked out, so a player that passes its end reports status 3
        // through signal_live_end first, and the status below follows it.
        m_manager3->SyncLive(pos);
        length = m_manager3->LiveLength();
    } else if (type == 4) {
        qDebug() << "SyncLive:" << pos;
        m_manager4->SyncLive(pos);
        length = m_manager4->LiveLength();
    }
    qDebug() << "Live Length:" << length;

    // A length of 0 means nothing has loaded yet and counts as living. With a length of 60000, an
    // answer of -1 gives 1, 59999 gives 2 and 60000 gives 3.
    int status = 2;
    if (pos < 0)
        status = 1;
    else if (length != 0 && pos >= length)
        status = 3;
    emit signal_live_room_status_changed(status);
    static const char *const kStatusLogs[] = {"", "Live Status: 1 (not start)", "Live Status: 2 (living)",
                                              "Live Status: 3 (live end)"};
    qDebug() << kStatusLogs[status];
}

void Manager::onLivePositionChanged(qint64 position)
{
    // Until the lesson has an answer of 0 or more, positions are not replayed; EnterLive sets the
    // value back to -1 for that purpose.
    if (m_sync_pos < 0) {
        qDebug() << "live position changed while sync pos is " << m_sync_pos << " live position is " << position;
        return;
    }
    // Positions arrive in milliseconds, several to a second: 12000 and 12999 both give 12 and are
    // announced once, 13000 gives 13. A jump backwards is announced too, because only equality
    // with the last second is tested.
    const int second = static_cast<int>(position / 1000);
    if (second == m_last_second)
        return;
    m_last_second = second;
    emit signal_seek_pendra_msg(second);
}

void Manager::onLiveMaskStatusChanged3(bool, int)
{
    // With two players the mask stays hidden.
}

void Manager::onLiveMaskStatusChanged4(bool is_show, int)
{
    if (!m_live_mask)
        return;
    if (is_show)
        m_live_mask->show();
    else
        m_live_mask->hide();
}

void Manager::onLiveEnd3()
{
    emit signal_live_room_status_changed(3);
    qDebug().noquote() << QStringLiteral("Live Video Play End\u3002") << " Live Status:" << 3;
}

void Manager::onLiveEnd4()
{
    onLiveEnd3();
}

void Manager::onFilterOriginalPointsFinished()
{
    qDebug() << "filter original points finished.";
}

} // namespace pendra
