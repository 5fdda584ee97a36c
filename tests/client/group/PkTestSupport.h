#pragma once

#include "group/AudioPlayer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QTimer>
#include <QUrl>

namespace pktest {

// The client's picture folder first (its "audio/" holds the effects), as the
// shell registers it, and the animated-picture plug-in on the library path.
inline void useClientPictureFolder()
{
    QCoreApplication::addLibraryPath(QString::fromUtf8(KWO_PROGRAM_DIR));
    const QString folder = QString::fromUtf8(KWO_CLIENT_IMAGES);
    QStringList paths = QDir::searchPaths(QStringLiteral("imageDir"));
    paths.removeAll(folder);
    paths.prepend(folder);
    QDir::setSearchPaths(QStringLiteral("imageDir"), paths);
}

// The file name of the media the program-wide player holds ("" for none).
inline QString playedEffect()
{
    const QUrl url = AudioPlayer::instance()->media().request().url();
    return url.isLocalFile() ? QFileInfo(url.toLocalFile()).fileName() : QString();
}

// Records the effects the program-wide player is given, in order. The
// player is emptied again on the next event-loop pass, so that a repeated
// effect shows as a new entry.
class EffectRecorder : public QObject
{
public:
    EffectRecorder()
    {
        AudioPlayer::instance()->setMedia(QMediaContent());
        connect(AudioPlayer::instance(), &QMediaPlayer::mediaChanged, this, [this] {
            const QString name = playedEffect();
            if (name.isEmpty())
                return;
            effects << name;
            QTimer::singleShot(0, this, [] { AudioPlayer::instance()->setMedia(QMediaContent()); });
        });
    }
    QStringList effects;
};

} // namespace pktest
