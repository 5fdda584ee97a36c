#include "playback/PlayBack.h"

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include "playback/PlayBackStream.h"
#include "playback/PlayBackTimeline.h"
#include "playback/PlayBackToolBar.h"

using playback::PlayBackStream;
using playback::PlayBackTimeline;
using playback::PlayBackToolBar;

namespace {
// Default wait for the streams to become ready.
constexpr int kDefaultStartTimeoutMs = 30000;
// After a seek, a position this close to the target shows that the player
// got there; reports farther away are from before the seek.
constexpr qint64 kSeekReachedMs = 1000;
// How long reports from before a seek are ignored; after that the player's
// position is taken as it is.
constexpr qint64 kSeekWaitMs = 5000;
// How often the playing position is logged.
constexpr qint64 kClockLogMs = 10000;

// Accepts URLs ("http://...", "file:///...") and plain local paths.
QUrl streamUrl(const QString &text)
{
    return QUrl::fromUserInput(text.trimmed(), QDir::currentPath(), QUrl::AssumeLocalFile);
}
} // namespace

class PlayBack::Private
{
public:
    enum class State { Idle, Starting, Started, Failed };

    PlayBackStream *cw = nullptr;  // courseware, or the only stream
    PlayBackStream *cam = nullptr; // camera, with two streams
    PlayBackTimeline *timeline = nullptr;
    QPointer<PlayBackToolBar> toolBar;
    QTimer startTimer;
    State state = State::Idle;
    bool twoStreams = false;
    bool userPaused = false;
    QString publicParam;
    QString classId;
    QStringList etParam;
    bool markButtonVisible = false;
    QString lastError;
    // Each StartPlay and StopPlay begins a new run; work queued for an older
    // run (its start answer, its stream opening) is dropped.
    quint64 run = 0;
    // A seek the courseware stream has not reported reaching yet; -1 when none.
    qint64 seekTarget = -1;
    QElapsedTimer seekClock;
    // The last ten-second mark of the position that was logged.
    qint64 loggedClock = -1;
    // The streams of the lesson, to open them again after the end.
    QUrl firstUrl;
    QUrl secondUrl;
    // The lesson played to its end and was not started again yet.
    bool ended = false;
    // A second to go to once the streams opened again after the end are
    // ready; -1 when none.
    int seekAfterReopen = -1;

    bool allReady() const { return cw->isReady() && (!twoStreams || cam->isReady()); }
    // Whether a position report is to be used: false for one from before the
    // last seek. A report far from the target after the wait puts the
    // timeline there without replaying what lies between.
    bool takePosition(qint64 ms);
};

bool PlayBack::Private::takePosition(qint64 ms)
{
    if (seekTarget < 0)
        return true;
    const bool reached = qAbs(ms - seekTarget) <= kSeekReachedMs;
    if (!reached && seekClock.elapsed() < kSeekWaitMs)
        return false;
    seekTarget = -1;
    if (!reached)
        timeline->seekTo(ms);
    return true;
}

PlayBack::PlayBack(QObject *parent)
    : QObject(parent)
    , d(new Private)
{
    qRegisterMetaType<PlayBackParam>("PlayBackParam");
    qRegisterMetaType<PlayBackPoint>("PlayBackPoint");
    qRegisterMetaType<QList<PlayBackPoint>>("QList<PlayBackPoint>");

    d->cw = new PlayBackStream(this);
    d->cam = new PlayBackStream(this);
    d->timeline = new PlayBackTimeline(this);
    d->cw->setObjectName(QStringLiteral("courseware"));
    d->cam->setObjectName(QStringLiteral("camera"));
    d->startTimer.setSingleShot(true);
    d->startTimer.setInterval(kDefaultStartTimeoutMs);

    connect(d->timeline, &PlayBackTimeline::chatCleared, this, &PlayBack::signal_clean_im);
    connect(d->timeline, &PlayBackTimeline::chatLines, this, &PlayBack::signal_update_im);
    connect(d->timeline, &PlayBackTimeline::classroomMessage, this, &PlayBack::signal_playback_msg);

    for (PlayBackStream *stream : {d->cw, d->cam}) {
        connect(stream, &PlayBackStream::ready, this, [this] {
            if (d->state == Private::State::Starting && d->allReady()) {
                d->startTimer.stop();
                d->state = Private::State::Started;
                if (d->toolBar) {
                    d->toolBar->setPlaying(true);
                    d->toolBar->setDuration(d->cw->duration());
                }
                emit signal_feedback_breakpoints(d->timeline->breakpoints());
                emit signal_out_start_play(true);
            } else if (d->state == Private::State::Started && d->seekAfterReopen >= 0 && d->allReady()) {
                const int seconds = d->seekAfterReopen;
                d->seekAfterReopen = -1;
                SeekCWVideo(seconds);
            }
        });
        connect(stream, &PlayBackStream::failed, this, [this](const QString &error) {
            if (d->state != Private::State::Starting && d->state != Private::State::Started)
                return;
            // After the lesson's end a stream has nothing left to play: what
            // it reports then (a camera stream that ran out before the
            // courseware and breaks when it is paused there) is no playback
            // error. Playing again opens both streams afresh.
            if (d->ended) {
                qInfo() << "PlayBack: after the end, a stream reported:" << error;
                return;
            }
            // The start is answered once: a stream that breaks after it is a
            // playback error.
            const bool started = d->state == Private::State::Started;
            qWarning() << "PlayBack: stream failed:" << error;
            d->startTimer.stop();
            d->cw->close();
            d->cam->close();
            d->state = Private::State::Failed;
            d->lastError = error;
            if (d->toolBar)
                d->toolBar->setPlaying(false);
            if (started)
                emit signal_play_error(error);
            else
                emit signal_out_start_play(false);
        });
    }

    // The courseware stream (the only one with one stream) is the clock.
    connect(d->cw, &PlayBackStream::positionChanged, this, [this](qint64 ms) {
        if (d->state != Private::State::Started || !d->takePosition(ms))
            return;
        if (d->toolBar)
            d->toolBar->setPosition(ms);
        // The clock goes to the log every ten seconds of the recording.
        if (ms / kClockLogMs != d->loggedClock) {
            d->loggedClock = ms / kClockLogMs;
            qInfo() << "PlayBack: at" << ms << "ms";
        }
        d->timeline->advanceTo(ms);
    });
    connect(d->cw, &PlayBackStream::durationChanged, this, [this](qint64 ms) {
        if (d->toolBar)
            d->toolBar->setDuration(ms);
    });
    connect(d->cw, &PlayBackStream::finished, this, [this] {
        d->cam->pause();
        if (d->toolBar)
            d->toolBar->setPlaying(false);
        if (d->state != Private::State::Started || d->ended)
            return;
        d->ended = true;
        qInfo() << "PlayBack: the lesson played to its end";
        emit signal_play_ended(true);
    });

    connect(&d->startTimer, &QTimer::timeout, this, [this] {
        if (d->state != Private::State::Starting)
            return;
        d->cw->close();
        d->cam->close();
        d->state = Private::State::Failed;
        d->lastError = QStringLiteral("the streams did not become ready within %1 ms").arg(d->startTimer.interval());
        qWarning() << "PlayBack:" << d->lastError;
        emit signal_out_start_play(false);
    });
}

PlayBack::~PlayBack()
{
    // The streams go first, so that nothing they report on the way out reaches
    // the handlers above.
    delete d->cw;
    delete d->cam;
    delete d->timeline;
    delete d->toolBar.data();
}

void PlayBack::StartPlay(PlayBackParam param, QList<PlayBackPoint> points)
{
    StopPlay();
    const quint64 run = d->run;
    d->lastError.clear();
    d->timeline->load(param.startTime, points, param.endTime);

    QString error;
    if (param.type == PlayBackParam::TwoStreams) {
        if (param.firstUrl.trimmed().isEmpty() || param.secondUrl.trimmed().isEmpty())
            error = QStringLiteral("two streams need both a courseware and a camera url");
    } else if (param.type == PlayBackParam::OneStream) {
        if (param.firstUrl.trimmed().isEmpty())
            error = QStringLiteral("no stream url");
    } else {
        error = QStringLiteral("unknown playback type %1").arg(param.type);
    }

    d->state = Private::State::Starting;
    if (!error.isEmpty()) {
        // Answer from the event loop, as with every other start.
        d->state = Private::State::Failed;
        d->lastError = error;
        qWarning() << "PlayBack: cannot start:" << error;
        QMetaObject::invokeMethod(
            this,
            [this, run] {
                if (run == d->run)
                    emit signal_out_start_play(false);
            },
            Qt::QueuedConnection);
        return;
    }

    d->twoStreams = param.type == PlayBackParam::TwoStreams;
    d->startTimer.start();
    // A stream that fails at once reports through the same path, but only
    // after StartPlay has returned.
    const QUrl first = streamUrl(param.firstUrl);
    const QUrl second = d->twoStreams ? streamUrl(param.secondUrl) : QUrl();
    d->firstUrl = first;
    d->secondUrl = second;
    QMetaObject::invokeMethod(
        this,
        [this, run, first, second] {
            if (run != d->run || d->state != Private::State::Starting)
                return;
            d->cw->open(first);
            if (d->twoStreams && d->state == Private::State::Starting)
                d->cam->open(second);
        },
        Qt::QueuedConnection);
}

void PlayBack::StopPlay()
{
    ++d->run;
    d->loggedClock = -1;
    d->seekTarget = -1;
    d->ended = false;
    d->seekAfterReopen = -1;
    d->firstUrl = QUrl();
    d->secondUrl = QUrl();
    d->startTimer.stop();
    // Idle first: what the closing streams still report is not played.
    d->state = Private::State::Idle;
    d->cw->close();
    d->cam->close();
    d->timeline->clear();
    d->twoStreams = false;
    if (d->toolBar)
        d->toolBar->reset();
    emit signal_play_paused(false);
}

void PlayBack::SetPlayPause()
{
    if (d->state != Private::State::Started)
        return;
    const bool pause = d->cw->isPlaying();
    if (!pause && (d->ended || d->cw->atEnd())) {
        // Playing again after the end starts the lesson over, chat included.
        playAgain(0);
        return;
    }
    for (PlayBackStream *stream : {d->cw, d->cam}) {
        if (pause)
            stream->pause();
        else
            stream->play();
    }
    if (!pause && d->twoStreams)
        d->cam->seek(d->cw->position());
    if (d->toolBar)
        d->toolBar->setPlaying(!pause);
    emit signal_play_paused(pause);
}

void PlayBack::SeekCWVideo(int seconds)
{
    if (d->state != Private::State::Started)
        return;
    if (d->ended) {
        playAgain(seconds);
        return;
    }
    qint64 ms = qMax<qint64>(0, static_cast<qint64>(seconds) * 1000);
    const qint64 duration = d->cw->duration();
    if (duration > 0)
        ms = qMin(ms, duration);
    d->cw->seek(ms);
    d->cam->seek(ms);
    d->seekTarget = ms;
    d->seekClock.start();
    d->timeline->seekTo(ms);
    if (d->toolBar)
        d->toolBar->setPosition(ms);
}

void PlayBack::playAgain(int seconds)
{
    // A stream that played to its end does not start again from a seek on
    // every back end: both are opened afresh, as at the start.
    qInfo() << "PlayBack: playing the lesson again from second" << seconds;
    d->ended = false;
    d->seekTarget = -1;
    d->seekAfterReopen = seconds > 0 ? seconds : -1;
    d->timeline->seekTo(0);
    d->cw->open(d->firstUrl);
    if (d->twoStreams && d->state == Private::State::Started)
        d->cam->open(d->secondUrl);
    if (d->toolBar) {
        d->toolBar->setPlaying(true);
        d->toolBar->setPosition(0);
    }
    emit signal_play_paused(false);
    emit signal_play_ended(false);
}

QWidget *PlayBack::ToolsBarObj()
{
    if (!d->toolBar) {
        d->toolBar = new PlayBackToolBar;
        d->toolBar->setMarkButtonVisible(d->markButtonVisible);
        d->toolBar->setPlaying(isPlaying());
        d->toolBar->setDuration(durationMs());
        d->toolBar->setPosition(positionMs());
        connect(d->toolBar, &PlayBackToolBar::playPauseClicked, this, &PlayBack::SetPlayPause);
        connect(d->toolBar, &PlayBackToolBar::seekRequested, this, &PlayBack::SeekCWVideo);
        connect(d->toolBar, &PlayBackToolBar::interactClicked, this, &PlayBack::signal_btn_interact_clicked);
        connect(d->toolBar, &PlayBackToolBar::markClicked, this, &PlayBack::signal_btn_mark_clicked);
    }
    return d->toolBar.data();
}

QWidget *PlayBack::CWPlayerObj()
{
    return d->cw->widget();
}

QWidget *PlayBack::CamPlayerObj()
{
    return d->cam->widget();
}

void PlayBack::SetPublicParam(QString appVersion)
{
    d->publicParam = appVersion;
}

void PlayBack::SetClassID(QString classId)
{
    d->classId = classId;
}

void PlayBack::SetETParam(QStringList params)
{
    d->etParam = params;
}

void PlayBack::SetToolBarMarkBtnShowHide(bool show)
{
    d->markButtonVisible = show;
    if (d->toolBar)
        d->toolBar->setMarkButtonVisible(show);
}

bool PlayBack::isPlaying() const
{
    return d->state == Private::State::Started && d->cw->isPlaying();
}

bool PlayBack::isStarted() const
{
    return d->state == Private::State::Started;
}

qint64 PlayBack::positionMs() const
{
    return d->state == Private::State::Started ? d->cw->position() : 0;
}

qint64 PlayBack::durationMs() const
{
    return d->state == Private::State::Started ? d->cw->duration() : 0;
}

QString PlayBack::publicParam() const
{
    return d->publicParam;
}

QString PlayBack::classId() const
{
    return d->classId;
}

QStringList PlayBack::etParam() const
{
    return d->etParam;
}

QString PlayBack::lastError() const
{
    return d->lastError;
}

void PlayBack::setStartTimeoutMs(int ms)
{
    d->startTimer.setInterval(qMax(1, ms));
}

int PlayBack::startTimeoutMs() const
{
    return d->startTimer.interval();
}
