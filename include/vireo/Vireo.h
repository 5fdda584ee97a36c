#pragma once

#include <QMetaType>
#include <QString>
#include <QWidget>

#include "vireo/vireo_global.h"

// Status of the player's media; the values follow one another from 0 to 8.
enum KWOMediaStatus {
    UnknownMediaStatus,
    NoMedia,
    LoadingMedia,
    LoadedMedia,
    StalledMedia,
    BufferingMedia,
    BufferedMedia,
    EndOfMedia,
    InvalidMedia
};

// What the player is doing: 0 stopped (nothing has played since the last
// load or stop), 1 playing, 2 paused.
enum KWOPlayState { KWOStoppedState = 0, KWOPlayingState = 1, KWOPausedState = 2 };

// A media player widget: plays one local file or URL into itself. It has no
// layout of its own, so a caller may give it one to lay an overlay over the
// picture. All positions and lengths are in milliseconds.
//
// Starting, holding and resuming:
// - load() begins loading in the background; mediaStatusChanged(LoadedMedia)
//   comes once the media is loaded and its length is known, and isLoaded()
//   is true from then on until the next load().
// - play() plays from the current position (from a seek made before it).
// - pause(false) on a player that has not played since its load or stop
//   shows the picture at its position (at a seek target given before)
//   without playing; on a held or paused player it plays on.
// - pause(true) holds a playing player at a seek made since its last
//   play() or pause(false), until pause(false); without such a seek it
//   changes nothing, so play() followed by pause(true) plays.
// - state() is 1 exactly while the media plays.
class VIREO_EXPORT Vireo : public QWidget
{
    Q_OBJECT

public:
    explicit Vireo(QWidget *parent = nullptr);
    ~Vireo() override;

    void setFile(const QString &file);
    QString file() const;
    // Starts loading the file; false when no file is set or no media back
    // end is available (the answer then comes as InvalidMedia).
    bool load();
    bool isLoaded() const;

    qint64 duration() const;
    qint64 position() const;
    KWOPlayState state() const;
    KWOMediaStatus mediaStatus() const;

    void seek(qint64 position);
    void pause(bool hold);
    void play();
    void stop();
    void setVolume(int volume) const;
    int volume() const;

    // The status's name as written in logs ("LoadedMedia", ...).
    static QString mediaStatusName(KWOMediaStatus status);

signals:
    void mediaStatusChanged(KWOMediaStatus status);
    // Sent while the media plays and after a seek.
    void positionChanged(qint64 position);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    class Private;
    Private *d;
};

Q_DECLARE_METATYPE(KWOMediaStatus)
