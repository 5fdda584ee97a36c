#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include "playback/PlayBackStallWatch.h"

class QMediaPlayer;
class QVideoWidget;
class QWidget;

namespace playback {

// One recorded stream: a media player and the widget it draws into. Reports
// once per open() whether the stream became ready to play or failed. A
// stream that plays with its media buffered but whose position stands still
// for the stall time is paused and played again (see PlayBackStallWatch).
class PlayBackStream : public QObject
{
    Q_OBJECT

public:
    explicit PlayBackStream(QObject *parent = nullptr);
    ~PlayBackStream() override;

    // The widget the stream draws into: the same object for the stream's
    // life; made again only when a caller deleted it.
    QWidget *widget();

    // Starts loading and playing url. The answer comes as ready() or failed().
    void open(const QUrl &url);
    // Starts loading url without playing it: the stream stays stopped until
    // play() or pause(). Loading ends in mediaStatusChanged(); a stream that
    // cannot be played also reports failed().
    void load(const QUrl &url);
    // Stops playing and goes back to the start; the media stays loaded.
    void stop();
    // Stops and unloads; no signal.
    void close();
    void play();
    void pause();
    void seek(qint64 ms);

    bool isOpen() const { return m_open; }
    bool isReady() const { return m_ready; }
    bool isPlaying() const;
    bool isPaused() const;
    // The media player's status (QMediaPlayer::MediaStatus).
    int mediaStatus() const;
    void setVolume(int volume);
    int volume() const;
    // The stream played to its end.
    bool atEnd() const;
    qint64 position() const;
    qint64 duration() const;
    QString errorString() const { return m_error; }
    // How long a playing stream may stand still before it is started again.
    void setStallMs(int ms) { m_stallWatch.setStallMs(ms); }

signals:
    void ready();
    void failed(QString error);
    void positionChanged(qint64 ms);
    void durationChanged(qint64 ms);
    void finished();
    // Every change of the media player's status (QMediaPlayer::MediaStatus).
    void mediaStatusChanged(int status);

private:
    void onStatusChanged();
    void fail(const QString &error);
    // One look of the stall watch at the player.
    void checkMoving();

    QMediaPlayer *m_player = nullptr;
    QPointer<QVideoWidget> m_widget;
    bool m_open = false;
    bool m_ready = false;
    QString m_error;
    PlayBackStallWatch m_stallWatch;
    QTimer m_stallTimer;
    QElapsedTimer m_clock;
};

} // namespace playback
