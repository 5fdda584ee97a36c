/*
 * Wraps a PlayBackStream in a widget that shows its picture and turns its signals into the
 * widget's own media status and position signals. A file is named with setFile and opened by load,
 * after which play, pause, seek and stop drive the stream. Three flags in the private data decide
 * what the stream alone does not tell: whether loading has been reported, whether playback was
 * started, and whether a seek is waiting to be held. State, position and duration are read from
 * the stream on demand.
 */
#include "vireo/Vireo.h"

#include <QDir>
#include <QMediaPlayer>
#include <QUrl>

#include "playback/PlayBackStream.h"

using playback::PlayBackStream;

class Vireo::Private
{
public:
    PlayBackStream *stream = nullptr;
    QString file;
    bool loaded = false;
    // Set by play(); cleared by load() and stop(): whether the media has
    // played since it was loaded or stopped.
    bool started = false;
    // A seek since the last play() or pause(false), which pause(true) holds.
    bool seekSinceRun = false;
};

namespace {
// Accepts URLs ("http://...", "file:///...") and plain local paths.
QUrl mediaUrl(const QString &text)
{
    // AssumeLocalFile keeps a bare name such as "clip.mp4" a path under the working directory even
    // if no such file exists; otherwise it would be read as a web address.
    return QUrl::fromUserInput(text.trimmed(), QDir::currentPath(), QUrl::AssumeLocalFile);
}

bool holdsMedia(int status)
{
    return status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::StalledMedia
           || status == QMediaPlayer::BufferingMedia || status == QMediaPlayer::BufferedMedia;
}
} // namespace

Vireo::Vireo(QWidget *parent)
    : QWidget(parent)
    , d(new Private)
{
    qRegisterMetaType<KWOMediaStatus>("KWOMediaStatus");
    d->stream = new PlayBackStream(this);
    QWidget *picture = d->stream->widget();
    picture->setParent(this);
    picture->lower();
    picture->show();
    setStyleSheet(QStringLiteral("background:black;"));

    // LoadedMedia is reported once the length is known, whichever comes last.
    auto reportLoaded = [this] {
        // Needs both a status that holds media and a positive length. If LoadedMedia arrives at
        // length 0, nothing is sent; a later durationChanged with 5000 then sends it. Media
        // without a known length never counts as loaded.
        if (d->loaded || !holdsMedia(d->stream->mediaStatus()) || d->stream->duration() <= 0)
            return false;
        // Set before the signal, so a slot that asks isLoaded() gets true and a nested call cannot
        // report twice.
        d->loaded = true;
        emit mediaStatusChanged(LoadedMedia);
        return true;
    };
    connect(d->stream, &PlayBackStream::mediaStatusChanged, this, [this, reportLoaded](int status) {
        if (status == QMediaPlayer::LoadedMedia) {
            reportLoaded();
            return;
        }
        // If buffering is the first status to meet the conditions, LoadedMedia is sent in its
        // place.
        if (holdsMedia(status) && reportLoaded())
            return;
        if (status >= UnknownMediaStatus && status <= InvalidMedia)
            emit mediaStatusChanged(static_cast<KWOMediaStatus>(status));
    });
    connect(d->stream, &PlayBackStream::failed, this, [this] {
        // When the status is already InvalidMedia, the status handler above passes it on, so this
        // avoids a second signal.
        if (d->stream->mediaStatus() != QMediaPlayer::InvalidMedia)
            emit mediaStatusChanged(InvalidMedia);
    });
    connect(d->stream, &PlayBackStream::durationChanged, this, [reportLoaded](qint64) { reportLoaded(); });
    connect(d->stream, &PlayBackStream::positionChanged, this, [this](qint64 ms) {
        if (state() == KWOPlayingState)
            emit positionChanged(ms);
    });
}

Vireo::~Vireo()
{
    // Must go before d: the lambdas connected to the stream read d, and ordinary child cleanup
    // would delete the stream only after d was gone.
    delete d->stream; // stops the media and takes its picture widget with it
    delete d;
}

void Vireo::setFile(const QString &file)
{
    d->file = file;
}

QString Vireo::file() const
{
    return d->file;
}

bool Vireo::load()
{
    d->loaded = false;
    d->started = false;
    d->seekSinceRun = false;
    if (d->file.trimmed().isEmpty()) {
        d->stream->close();
        return false;
    }
    d->stream->load(mediaUrl(d->file));
    // Tells only that no error is set on return; later failures arrive through the status signal.
    return d->stream->errorString().isEmpty();
}

bool Vireo::isLoaded() const
{
    return d->loaded;
}

qint64 Vireo::duration() const
{
    return d->stream->duration();
}

qint64 Vireo::position() const
{
    return d->stream->position();
}

KWOPlayState Vireo::state() const
{
    if (d->stream->isPlaying())
        return KWOPlayingState;
    if (d->stream->isPaused())
        return KWOPausedState;
    return KWOStoppedState;
}

KWOMediaStatus Vireo::mediaStatus() const
{
    const int status = d->stream->mediaStatus();
    // Keeps this getter in step with the signal: until the length is known, callers see
    // LoadingMedia.
    if (status == QMediaPlayer::LoadedMedia && !d->loaded)
        return LoadingMedia;
    return static_cast<KWOMediaStatus>(status);
}

void Vireo::seek(qint64 position)
{
    d->seekSinceRun = true;
    d->stream->seek(position);
}

void Vireo::pause(bool hold)
{
    // Holding takes effect only after a seek during playback: play(), seek(3000), pause(true)
    // pauses and pause(false) resumes, while play(), pause(true) leaves it playing.
    if (hold) {
        if (d->seekSinceRun && d->stream->isPlaying())
            d->stream->pause();
        return;
    }
    d->seekSinceRun = false;
    if (!d->started)
        d->stream->pause(); // shows the picture at the position, does not play
    else if (!d->stream->isPlaying())
        d->stream->play();
}

void Vireo::play()
{
    d->started = true;
    d->seekSinceRun = false;
    d->stream->play();
}

void Vireo::stop()
{
    // With this cleared, a following pause(false) shows a still picture instead of resuming
    // playback.
    d->started = false;
    d->seekSinceRun = false;
    d->stream->stop();
}

void Vireo::setVolume(int volume) const
{
    d->stream->setVolume(volume);
}

int Vireo::volume() const
{
    return d->stream->volume();
}

QString Vireo::mediaStatusName(KWOMediaStatus status)
{
    // Indexed directly by the enum value, so the order must match KWOMediaStatus.
    static const char *const kNames[] = {"UnknownMediaStatus", "NoMedia",      "LoadingMedia",
                                         "LoadedMedia",        "StalledMedia", "BufferingMedia",
                                         "BufferedMedia",      "EndOfMedia",   "InvalidMedia"};
    if (status < UnknownMediaStatus || status > InvalidMedia)
        return QString::number(status);
    return QString::fromLatin1(kNames[status]);
}

void Vireo::resizeEvent(QResizeEvent *event)
{
    // No layout manages the picture, so it is fitted to the widget by hand on each resize.
    QWidget::resizeEvent(event);
    if (QWidget *picture = d->stream->widget())
        picture->setGeometry(rect());
}
