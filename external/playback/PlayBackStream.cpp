/*
 * Drives a QMediaPlayer and turns its signals into one verdict per stream. open() and load() first
 * close() the previous stream, then set m_open, the media and the stall timer; status and state
 * changes lead to onStatusChanged(), which reports ready(), finished() or, through fail(), an
 * error. Meanwhile the timer has checkMoving() show the position to the stall watch and restart a
 * stream that stands still. m_open gates these reports, so it is set before the player is used and
 * cleared before the player is stopped or unloaded.
 */
#include "playback/PlayBackStream.h"

#include <QDebug>
#include <QMediaPlayer>
#include <QVideoWidget>

namespace playback {

namespace {
// How often the player reports its position while playing.
constexpr int kPositionIntervalMs = 200;
// How often the stall watch looks at a playing stream.
constexpr int kStallCheckMs = 500;
} // namespace

PlayBackStream::PlayBackStream(QObject *parent)
    : QObject(parent)
    , m_player(new QMediaPlayer(this, QMediaPlayer::VideoSurface))
{
    m_player->setNotifyInterval(kPositionIntervalMs);
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, &PlayBackStream::onStatusChanged);
    // Being ready takes both a loaded status and the playing state, and either may come last, so
    // both signals lead to the same check.
    connect(m_player, &QMediaPlayer::stateChanged, this, &PlayBackStream::onStatusChanged);
    connect(m_player, QOverload<QMediaPlayer::Error>::of(&QMediaPlayer::error), this,
            [this](QMediaPlayer::Error error) {
                if (error != QMediaPlayer::NoError)
                    fail(m_player->errorString());
            });
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this,
            [this](QMediaPlayer::MediaStatus status) { emit mediaStatusChanged(status); });
    // A stream that stops moving shows in the log by its last status and state.
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (m_open)
            qInfo().noquote() << "PlayBack:" << objectName() << "stream status" << status;
    });
    connect(m_player, &QMediaPlayer::stateChanged, this, [this](QMediaPlayer::State state) {
        if (m_open)
            qInfo().noquote() << "PlayBack:" << objectName() << "stream state" << state;
    });
    connect(m_player, &QMediaPlayer::positionChanged, this, &PlayBackStream::positionChanged);
    connect(m_player, &QMediaPlayer::durationChanged, this, &PlayBackStream::durationChanged);
    m_stallTimer.setInterval(kStallCheckMs);
    connect(&m_stallTimer, &QTimer::timeout, this, &PlayBackStream::checkMoving);
    m_clock.start();
}

PlayBackStream::~PlayBackStream()
{
    // Cleared first so that status or state changes caused by stop() do not send ready(),
    // finished() or failed() from a dying object.
    m_open = false;
    m_player->stop();
    // The QPointer is null when the widget's parent or a caller has deleted it already, and
    // deleting null does nothing.
    delete m_widget.data();
}

QWidget *PlayBackStream::widget()
{
    if (!m_widget) {
        m_widget = new QVideoWidget;
        m_widget->setAspectRatioMode(Qt::KeepAspectRatio);
        m_widget->setStyleSheet(QStringLiteral("background:black;"));
        m_player->setVideoOutput(m_widget.data());
    }
    return m_widget.data();
}

void PlayBackStream::open(const QUrl &url)
{
    // Also clears m_error and m_ready, without which the new stream could report neither ready()
    // nor failed().
    close();
    // Must come before the availability check, because fail() drops errors while m_open is false.
    m_open = true;
    widget(); // the video needs somewhere to go before it starts
    if (m_player->availability() != QMultimedia::Available) {
        fail(QStringLiteral("no media back end is available to play %1").arg(url.toDisplayString()));
        return;
    }
    m_player->setMedia(url);
    m_stallTimer.start();
    m_player->play();
}

void PlayBackStream::load(const QUrl &url)
{
    close();
    m_open = true;
    widget();
    if (m_player->availability() != QMultimedia::Available) {
        fail(QStringLiteral("no media back end is available to play %1").arg(url.toDisplayString()));
        return;
    }
    m_player->setMedia(url);
    // The timer may run before play(): checkMoving() counts only the playing state, so a stream
    // that is loaded but stopped is not started by it.
    m_stallTimer.start();
}

void PlayBackStream::stop()
{
    if (m_open)
        m_player->stop();
}

void PlayBackStream::close()
{
    m_open = false;
    m_stallTimer.stop();
    m_stallWatch.reset();
    m_ready = false;
    m_error.clear();
    m_player->stop();
    m_player->setMedia(QMediaContent());
}

void PlayBackStream::play()
{
    if (m_open)
        m_player->play();
}

void PlayBackStream::pause()
{
    if (m_open)
        m_player->pause();
}

void PlayBackStream::seek(qint64 ms)
{
    if (m_open)
        m_player->setPosition(qMax<qint64>(0, ms));
}

bool PlayBackStream::isPlaying() const
{
    return m_player->state() == QMediaPlayer::PlayingState;
}

bool PlayBackStream::isPaused() const
{
    return m_player->state() == QMediaPlayer::PausedState;
}

int PlayBackStream::mediaStatus() const
{
    return m_player->mediaStatus();
}

void PlayBackStream::setVolume(int volume)
{
    m_player->setVolume(volume);
}

int PlayBackStream::volume() const
{
    return m_player->volume();
}

bool PlayBackStream::atEnd() const
{
    return m_open && m_player->mediaStatus() == QMediaPlayer::EndOfMedia;
}

qint64 PlayBackStream::position() const
{
    return m_player->position();
}

qint64 PlayBackStream::duration() const
{
    return m_player->duration();
}

void PlayBackStream::onStatusChanged()
{
    if (!m_open)
        return;
    // Read from the player, not from a signal argument, since two signals with different arguments
    // end here.
    const QMediaPlayer::MediaStatus status = m_player->mediaStatus();
    if (status == QMediaPlayer::InvalidMedia) {
        const QString detail = m_player->errorString();
        fail(detail.isEmpty() ? QStringLiteral("the stream cannot be played") : detail);
        return;
    }
    if (status == QMediaPlayer::EndOfMedia) {
        emit finished();
        return;
    }
    const bool loaded = status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferingMedia
                        || status == QMediaPlayer::BufferedMedia;
    // m_ready keeps this to one report per stream, so a later pause and play, including the one in
    // checkMoving(), does not announce it again.
    if (!m_ready && m_error.isEmpty() && loaded && m_player->state() == QMediaPlayer::PlayingState) {
        m_ready = true;
        emit ready();
    }
}

void PlayBackStream::checkMoving()
{
    // Only BufferedMedia counts. A stream that is still buffering has a reason to stand still, and
    // each such look resets the watch, so the stall time starts over afterwards.
    const bool shouldMove = m_open && m_error.isEmpty() && m_player->state() == QMediaPlayer::PlayingState
                            && m_player->mediaStatus() == QMediaPlayer::BufferedMedia;
    const qint64 position = m_player->position();
    // With looks every 500 ms, a stall is noticed at the first look at which the stall time has
    // passed since the watch last saw a change, not at the exact moment.
    if (!m_stallWatch.stalled(shouldMove, position, m_clock.elapsed()))
        return;
    // Pausing and playing again sets the pipeline going; a second play alone
    // does not.
    qInfo().noquote() << "PlayBack:" << objectName() << "stream stands at" << position
                      << "ms while playing; starting it again";
    m_player->pause();
    m_player->play();
}

void PlayBackStream::fail(const QString &error)
{
    if (!m_open || !m_error.isEmpty())
        return; // one report per open()
    // Set before stop(), which can bring a state change straight back into onStatusChanged(); the
    // filled m_error then stops a second report and a late ready().
    m_error = error;
    m_player->stop();
    emit failed(error);
}

} // namespace playback
