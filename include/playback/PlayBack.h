#pragma once

#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

#include "playback/PlayBackParam.h"
#include "playback/PlayBackPoint.h"
#include "playback/playback_global.h"

class QWidget;

// The replay player: plays the recorded streams of one lesson, replays its
// recorded classroom messages and chat in step with the video, and offers the
// two video widgets and a toolbar (play/pause, seek bar, interaction and mark
// buttons).
class PLAYBACK_EXPORT PlayBack : public QObject
{
    Q_OBJECT

public:
    explicit PlayBack(QObject *parent = nullptr);
    ~PlayBack() override;

    // Loads the streams and starts playing. The outcome comes through
    // signal_out_start_play, always after StartPlay has returned: true once
    // every stream is ready and playing, false when a url is missing or a
    // stream cannot be played. A StopPlay or a newer StartPlay before the
    // answer drops it: each answer belongs to the latest start. A stream that
    // breaks after the answer true stops the replay and is reported through
    // signal_play_error, never as a second answer.
    void StartPlay(PlayBackParam param, QList<PlayBackPoint> points);

    // Widgets owned by the player (deleted with it); callers reparent them.
    QWidget *ToolsBarObj();
    QWidget *CWPlayerObj();
    QWidget *CamPlayerObj();

    void SetPublicParam(QString appVersion);
    void SetClassID(QString classId);
    // userId, courseId, ryId, lessonId in this order.
    void SetETParam(QStringList params);
    void SetToolBarMarkBtnShowHide(bool show);

    // Inspection.
    bool isPlaying() const;
    bool isStarted() const;
    qint64 positionMs() const;
    qint64 durationMs() const;
    QString publicParam() const;
    QString classId() const;
    QStringList etParam() const;
    QString lastError() const;

    // How long StartPlay waits for the streams to become ready.
    void setStartTimeoutMs(int ms);
    int startTimeoutMs() const;

public slots:
    // Stops both streams and forgets the lesson; no signal.
    void StopPlay();
    // Toggles between playing and paused. After the end, plays the lesson
    // again from its beginning (the streams are opened afresh).
    void SetPlayPause();
    // Jumps to the given second of the lesson. The chat is rebuilt up to
    // there; position reports the streams send before they got there are
    // ignored, so no message between the target and the old position is
    // replayed.
    // After the end the lesson is opened afresh and then goes there.
    void SeekCWVideo(int seconds);

signals:
    void signal_out_start_play(bool success);
    void signal_play_error(QString error);
    // true when the lesson played to its end; false when it plays again.
    void signal_play_ended(bool ended);
    // true when the student paused the replay; false when it plays on, plays
    // again or stops.
    void signal_play_paused(bool paused);
    void signal_clean_im();
    void signal_update_im(QStringList ims);
    void signal_playback_msg(long type, QString body);
    void signal_feedback_breakpoints(QJsonArray breakpoints);
    void signal_btn_interact_clicked();
    void signal_btn_mark_clicked();

private:
    // Opens the streams of the lesson that played to its end again, and goes
    // to the given second once they are ready.
    void playAgain(int seconds);

    class Private;
    std::unique_ptr<Private> d;
};
